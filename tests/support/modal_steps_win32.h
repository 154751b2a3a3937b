// Drives a modal dialog step by step from a timer, so that a test can see
// whether an action ended the dialog, and with which result.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

using ModalStep = std::function<void(HWND dialog)>;

// A step with the name a failed check reports.
struct NamedStep {
    const char* label;
    ModalStep step;
};

struct ModalRun {
    INT_PTR result = 0;            // DialogBoxParamW's result
    size_t stepsRun = 0;           // steps called before the dialog ended
    bool endedByFallback = false;  // still open after the last step: ended by the runner
};

// The result the runner ends a dialog with when it outlives its steps.
constexpr INT_PTR kFallbackResult = 0x5EED;

// Runs the template with DialogBoxParamW (no owner, initial parameter 0) and,
// once it is up, calls the steps one by one `interval` ms apart, each with the
// dialog. A dialog still open one tick after the last step is ended with
// kFallbackResult.
ModalRun RunModalSteps(int templateId, DLGPROC proc, const std::vector<ModalStep>& steps,
                       UINT interval = 100);
#endif
