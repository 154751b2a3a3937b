/*
 * Ties control ids of the main and export windows to the Chinese labels beside them, so that code
 * holding only an id can print the field's label.
 */
#include "dump_labels.h"

namespace {

struct ControlLabel {
    int controlId;
    const char16_t* label;
};

// The order is free, since lookup compares ids; each id must stay unique, because the first match
// wins.
constexpr ControlLabel kControlLabels[] = {
    // Main window, "文件头" panel.
    {134, u"运行平台(CPU)"},
    {135, u"文件中段的个数"},
    {136, u"文件创建日期"},
    {137, u"Coff符号表的文件偏移"},
    {138, u"Coff符号表中的符号数"},
    {139, u"\"选项头\"大小"},
    {140, u"属性标志"},
    // Main window, "选项头" panel.
    {1062, u"程序入口"},
    {1063, u"进程首选基址"},
    {1064, u"代码段起始RVA"},
    {1065, u"数据段起始RVA"},
    {1066, u"内存映像总大小"},
    {1067, u"\"头部+段表\"大小"},
    {1068, u"段内存对齐粒度"},
    {1069, u"段文件对齐粒度"},
    {1070, u"子系统"},
    {1071, u"校验码"},
    {1072, u"DLL标志"},
    // Export window.
    {1035, u"段属性"},
    {1036, u"创建时间"},
    {1037, u"序号表中的起始序号"},
    {1038, u"模块名的相对虚址"},
    {1034, u"模块名"},
    {1039, u"地址表中的条目数"},
    {1040, u"名称表中的条目数"},
    {1041, u"地址表的相对虚址"},
    {1042, u"名称表的相对虚址"},
    {1043, u"序号表的相对虚址"},
};

}  // namespace

const char16_t* LabelOfControl(int controlId) {
    for (const ControlLabel& entry : kControlLabels)
        if (entry.controlId == controlId) return entry.label;
    // Callers must be ready for null.
    return nullptr;
}
