#include "app/port_answers.h"

#include <wx/app.h>

#include "mainwindow/loop_pass.h"
#include "script/script_runner.h"

namespace {

LoopPassOnce s_passes[WINDOW_PORT_COUNT];

}  // namespace

bool PortAnswerWaits(WindowPort port) { return WindowPortAtLoopPass(port) && ScriptOutsideTextRunning() && wxTheApp != nullptr; }

void AnswerPort(WindowPort port, std::function<void()> answer)
{
    if (PortAnswerWaits(port)) {
        s_passes[port].Ask(wxTheApp, [port, answer = std::move(answer)] {
            WindowPortAnswered(port);
            answer();
        });
        return;
    }
    WindowPortAnswered(port);
    answer();
}
