#include <windows.h>

#include "image/mapped_image.h"

int OpenMappedImage(const PathChar* path, MappedImage* image) {
    *image = MappedImage{};
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    // The length bounds every read; an empty file fails at the mapping below.
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
        CloseHandle(file);
        return 0;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
        CloseHandle(file);
        return 0;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        CloseHandle(mapping);
        CloseHandle(file);
        return 0;
    }
    image->hMapping = mapping;
    image->hFile = file;
    image->pBase = static_cast<const uint8_t*>(view);
    image->length = static_cast<size_t>(size.QuadPart);
    return 1;
}

// The file was opened without FILE_SHARE_WRITE or FILE_SHARE_DELETE: no one
// can change it while it is mapped.
int MappedImageChanged(const MappedImage*) {
    return 0;
}

void CloseMappedImage(MappedImage* image) {
    if (image->pBase != nullptr) UnmapViewOfFile(image->pBase);
    if (image->hMapping != nullptr) CloseHandle(image->hMapping);
    if (image->hFile != nullptr) CloseHandle(image->hFile);
    *image = MappedImage{};
}
