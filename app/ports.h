#pragma once
// The ports that the application answers, filled here and nowhere else in the application:
// the tools' (g_toolPorts), the interpreter's (g_scriptPorts) and the windows' (g_ports).
// A window that answers a port itself registers while it lives (the report page, the group
// page, the plan view, the desk's printouts); what nobody answers keeps its default.

// Every port the application answers; at start-up, once the interpreter is there.
void InstallPorts();
// The ports that go with the status services (InstallInterfaceServices), which tests
// install without the rest of the application: the point markers' drawing DC and the
// view refresh's deferral during scripts.
void InstallServicePorts();
// The deferral alone: the model work asked for while a script runs is done once, when its
// outermost evaluation ends.
void RefreshDeferDuringScripts();
