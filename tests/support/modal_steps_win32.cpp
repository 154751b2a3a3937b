/*
 * Runs a modal dialog and works it from a timer, since DialogBoxParamW does not return until the
 * dialog ends. Its message loop calls StepTimer, which finds the run through g_Steps, so one run
 * at a time is possible.
 */
#ifdef _WIN32
#include "support/modal_steps_win32.h"

#include "views/globals.h"

namespace {

struct StepState {
    const std::vector<ModalStep>* steps = nullptr;
    ModalRun* run = nullptr;
    HWND dialog = nullptr;
    bool busy = false;  // a step may run a nested message loop
};

StepState* g_Steps = nullptr;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
    StepState* state = g_Steps;
    // A step that pumps messages lets further ticks in; they must not start the next step inside
    // it.
    if (state == nullptr || state->busy) return;
    if (state->dialog == nullptr) state->dialog = GetActiveWindow();
    if (state->dialog == nullptr || !IsWindow(state->dialog)) return;
    state->busy = true;
    // The count goes up before the step runs, so it includes the step that ends the dialog.
    if (state->run->stepsRun < state->steps->size()) {
        (*state->steps)[state->run->stepsRun++](state->dialog);
    } else if (!state->run->endedByFallback) {
        state->run->endedByFallback = true;
        EndDialog(state->dialog, kFallbackResult);
    }
    state->busy = false;
}

}  // namespace

ModalRun RunModalSteps(int templateId, DLGPROC proc, const std::vector<ModalStep>& steps,
                       UINT interval) {
    ModalRun run;
    StepState state;
    state.steps = &steps;
    state.run = &run;
    g_Steps = &state;
    UINT_PTR timer = SetTimer(nullptr, 0, interval, StepTimer);
    run.result = DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(templateId), nullptr, proc, 0);
    KillTimer(nullptr, timer);
    g_Steps = nullptr;
    return run;
}
#endif
