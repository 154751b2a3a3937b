// The test harness itself: a message box shown on this thread is seen with
// its caption and text, and answered.
#include <gtest/gtest.h>

#include "dialog_helpers.h"

TEST(Harness, SeesAndAnswersAMessageBox) {
    SeenBox box = RunAnsweringMessageBox(
        [] { MessageBoxW(nullptr, L"载入文件失败!", L"消息", MB_OK); });
    EXPECT_TRUE(box.seen);
    EXPECT_EQ(box.caption, L"消息");
    EXPECT_EQ(box.text, L"载入文件失败!");
}

TEST(Harness, NoBoxIsReportedWhenNoneAppears) {
    SeenBox box = RunAnsweringMessageBox([] { PumpMessages(50); });
    EXPECT_FALSE(box.seen);
}
