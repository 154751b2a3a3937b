// What marrowby-dump.exe gives a Windows console: every unit of the dump's
// text once, in calls of at most kConsoleUnitsPerCall units that never split
// a surrogate pair, continued where a console took only part of a call. A
// stand-in console records the calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "console_text.h"

namespace {

struct Call {
    size_t count;  // units offered
    char16_t first, last;
};

struct StandInConsole {
    size_t takesAtMost = SIZE_MAX;  // a console that takes only part of a call
    int failWith = 0;               // an errno to fail every call with
    std::vector<Call> calls;
    std::u16string screen;  // what it took, in order
};

bool TakeUnits(void* console, const char16_t* units, size_t count, size_t* written) {
    StandInConsole& stand = *static_cast<StandInConsole*>(console);
    if (stand.failWith != 0) {
        errno = stand.failWith;
        return false;
    }
    stand.calls.push_back({count, units[0], units[count - 1]});
    size_t took = std::min(count, stand.takesAtMost);
    stand.screen.append(units, took);
    *written = took;
    return true;
}

bool IsHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Each piece written through the target in turn, then the end.
ByteTarget WriteAll(StandInConsole& stand, ConsoleText& text,
                    const std::vector<std::string>& pieces) {
    text.writer = {TakeUnits, &stand};
    ByteTarget target = ConsoleTextTarget(text);
    for (const std::string& piece : pieces) WriteBytes(target, piece);
    if (!target.failed && !FinishConsoleText(text)) SetWriteFailed(target, errno);
    return target;
}

// U+20000 (F0 A0 80 80 in UTF-8) after `before` ASCII units: its high unit
// at `before`, its low unit after it.
TEST(ConsoleText, ACallNeverEndsInsideASurrogatePair) {
    const size_t chunk = kConsoleUnitsPerCall;
    for (size_t before : {chunk - 3, chunk - 2, chunk - 1, chunk, chunk + 1, 2 * chunk - 2,
                          2 * chunk - 1, 2 * chunk}) {
        std::string bytes = std::string(before, 'a') + "\xF0\xA0\x80\x80" + std::string(50, 'z');
        std::u16string units =
            std::u16string(before, u'a') + u"\U00020000" + std::u16string(50, u'z');
        StandInConsole stand;
        ConsoleText text;
        ByteTarget target = WriteAll(stand, text, {bytes});
        EXPECT_FALSE(target.failed) << before;
        EXPECT_EQ(stand.screen, units) << before;
        for (const Call& call : stand.calls) {
            EXPECT_LE(call.count, chunk) << before;
            // A full call unless a pair would be split: one unit less then.
            if (&call != &stand.calls.back()) {
                EXPECT_GE(call.count, chunk - 1) << before;
            }
            EXPECT_FALSE(IsHigh(call.last)) << "a call ends with a high surrogate, " << before;
            EXPECT_FALSE(IsLow(call.first)) << "a call starts with a low surrogate, " << before;
        }
    }
}

// A console that takes fewer units than it was offered is offered the rest
// next, from where it stopped.
TEST(ConsoleText, WhatAConsoleLeftOfACallIsOfferedAgain) {
    std::string bytes;
    std::u16string units;
    for (int i = 0; i < 2000; ++i) {
        std::string number = std::to_string(i);
        bytes += "\xE8\xBD\xBD\xE5\x85\xA5 \xF0\xA0\x80\x80 " + number + "\n";
        units += u"载入 \U00020000 " + std::u16string(number.begin(), number.end()) + u"\n";
    }
    ASSERT_GT(units.size(), 2 * kConsoleUnitsPerCall);
    for (size_t takes : {size_t{1}, size_t{1000}, kConsoleUnitsPerCall - 1}) {
        StandInConsole stand;
        stand.takesAtMost = takes;
        ConsoleText text;
        ByteTarget target = WriteAll(stand, text, {bytes});
        EXPECT_FALSE(target.failed) << takes;
        EXPECT_EQ(stand.screen, units) << "a console that takes " << takes << " units a call";
    }
}

// Two files' dumps on one console, and every line of the one after the
// other: each text reaches the console once, also a character that one
// write cuts and the next one finishes.
TEST(ConsoleText, EachWriteSendsItsOwnTextOnce) {
    StandInConsole stand;
    ConsoleText text;
    ByteTarget target = WriteAll(stand, text,
                                 {"==> a.dll <==\n", "\xE8\xBD\xBD\xE5\x85\xA5\n", "\xE6\x96",
                                  "\x87\xE4\xBB\xB6!\n", "==> b.dll <==\n", "\xE5\xA4\xB1"});
    EXPECT_FALSE(target.failed);
    EXPECT_EQ(stand.screen, u"==> a.dll <==\n载入\n文件!\n==> b.dll <==\n失");
    // A character the last piece leaves unfinished shows as U+FFFD at the end.
    StandInConsole cut;
    ConsoleText cutText;
    WriteAll(cut, cutText, {"ok\xE5\xA4"});
    EXPECT_EQ(cut.screen, u"ok\uFFFD");
}

// A console that fails keeps its reason; one that takes nothing fails the
// write instead of being offered the same units for ever.
TEST(ConsoleText, AFailingConsoleFailsTheWrite) {
    StandInConsole failing;
    failing.failWith = EPIPE;
    ConsoleText text;
    ByteTarget target = WriteAll(failing, text, {"abc", "def"});
    EXPECT_TRUE(target.failed);
    EXPECT_EQ(target.error, EPIPE);

    StandInConsole stuck;
    stuck.takesAtMost = 0;
    ConsoleText stuckText;
    ByteTarget stuckTarget = WriteAll(stuck, stuckText, {"abc"});
    EXPECT_TRUE(stuckTarget.failed);
    EXPECT_EQ(stuck.calls.size(), 1u);
}

}  // namespace
