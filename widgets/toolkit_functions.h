#pragma once
// The toolkit's own functions (GTK, GDK, GLib), reached at run time by their names: the
// interface links the toolkit but builds without its development headers, and the few calls
// it makes past wxWidgets need no more than a function's name and its arguments.

// The function of that name in the process, or null when no library loaded gives one.
void* ToolkitSymbol(const char* name);

// Sets `function` to the toolkit's function of that name (null when there is none); true
// when there is one. `F` is the function's pointer type, as the toolkit's headers declare it.
template <typename F>
bool ToolkitFunction(F& function, const char* name)
{
    function = reinterpret_cast<F>(ToolkitSymbol(name));
    return function != nullptr;
}
