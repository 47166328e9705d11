#pragma once
// What the interpreter reads of the document: the project's script text, the script
// variables, the snap and grid steps and the site's date.

// Points the interpreter's document hooks and its project-text source at the document.
// The hooks read g_document when called, so they stay safe when it is null.
void DocumentInstallScriptHooks();
// Puts the interpreter's document hooks back to their defaults.
void DocumentRemoveScriptHooks();
// Makes the interpreter follow the document's life: its hooks are installed whenever a
// document is created (and now, if one exists) and taken back when it is destroyed.
void DocumentFollowScriptHooks();
