/*
 * Finds the key that a menu shows beside an item and puts it on the item's GTK label. MenuShortcut
 * turns a command id and a language into flags and a letter, passing Arabic keys through
 * ArabicLetterOnKey; ShowShortcutHint takes such a pair and draws it. Both report failure by
 * returning false, so a menu item can simply stay without a hint.
 */
#include "mainwindow/shortcut_hints.h"

#include "mainwindow/accelerators.h"

#include <cctype>
#include <cstdint>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

wxUniChar ArabicLetterOnKey(int key)
{
    // The Arabic keyboard's letters on the Latin keys A to Z. B carries the lam-alef
    // ligature, which no keyval names: it is left out and never bound.
    static const wchar_t kLetters[26] = {
        L'\x0634', 0,        L'\x0624', L'\x064A', L'\x062B', L'\x0628', L'\x0644', L'\x0627', L'\x0647',
        L'\x062A', L'\x0646', L'\x0645', L'\x0629', L'\x0649', L'\x062E', L'\x062D', L'\x0636', L'\x0642',
        L'\x0633', L'\x0641', L'\x0639', L'\x0631', L'\x0635', L'\x0621', L'\x063A', L'\x0626',
    };
    // Lower-case letters are refused too. 'C' is index 2 and gives U+0624, while 'B' gives 0 from
    // the table itself.
    if (key < 'A' || key > 'Z') return 0;
    return kLetters[key - 'A'];
}

bool MenuShortcut(int32_t id, int32_t language, int* flags, wxUniChar* letter)
{
    // The first row with the id decides, even when its key has no letter to show. The outputs are
    // written only on success.
    for (const AcceleratorSpec& spec : g_accelerators) {
        if (spec.id != id) continue;
        // Language 1 reads the Arabic column, where 'N' is index 13 and shows U+0649.
        const wxUniChar shown = language == 1 ? ArabicLetterOnKey(spec.arabicKey) : wxUniChar(spec.key);
        if (shown == 0) return false;
        *flags = spec.flags;
        *letter = shown;
        return true;
    }
    return false;
}

#ifdef __WXGTK__
namespace {

// The few GTK and GDK calls needed, found in the toolkit libraries already loaded.
struct GtkCalls {
    // Plain pointers and integers stand for the GTK types, so no GTK header is needed; each
    // signature must still match the C function's.
    void* (*binGetChild)(void* bin) = nullptr;
    unsigned long (*accelLabelGetType)() = nullptr;
    int (*typeCheckInstanceIsA)(void* instance, unsigned long type) = nullptr;
    void (*accelLabelSetAccel)(void* label, unsigned keyval, unsigned modifiers) = nullptr;
    unsigned (*unicodeToKeyval)(uint32_t wc) = nullptr;
    bool ok = false;

    GtkCalls()
    {
        binGetChild = reinterpret_cast<decltype(binGetChild)>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
        accelLabelGetType = reinterpret_cast<decltype(accelLabelGetType)>(dlsym(RTLD_DEFAULT, "gtk_accel_label_get_type"));
        typeCheckInstanceIsA =
            reinterpret_cast<decltype(typeCheckInstanceIsA)>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
        accelLabelSetAccel =
            reinterpret_cast<decltype(accelLabelSetAccel)>(dlsym(RTLD_DEFAULT, "gtk_accel_label_set_accel"));
        unicodeToKeyval = reinterpret_cast<decltype(unicodeToKeyval)>(dlsym(RTLD_DEFAULT, "gdk_unicode_to_keyval"));
        // One missing function is enough to give up the hints.
        ok = binGetChild && accelLabelGetType && typeCheckInstanceIsA && accelLabelSetAccel && unicodeToKeyval;
    }
};

constexpr unsigned GDK_CONTROL = 1u << 2;
constexpr unsigned GDK_ALT = 1u << 3;

}  // namespace

bool ShowShortcutHint(wxMenuItem* item, int flags, wxUniChar letter)
{
    // Static, so the lookups run once, at the first call.
    static const GtkCalls gtk;
    if (!gtk.ok || !item || !item->GetMenuItem()) return false;
    void* child = gtk.binGetChild(item->GetMenuItem());
    // The label call is valid only on an accelerator label, and an item may hold another kind of
    // child.
    if (!child || !gtk.typeCheckInstanceIsA(child, gtk.accelLabelGetType())) return false;
    // GTK names a Latin letter key by its lower-case keyval.
    uint32_t code = static_cast<uint32_t>(letter.GetValue());
    // 'N' (78) becomes 'n' (110); Arabic letters lie above 127 and pass unchanged.
    if (code < 128) code = static_cast<uint32_t>(tolower(static_cast<int>(code)));
    // Only Ctrl and Alt are carried over; another flag would not show.
    unsigned modifiers = ((flags & wxACCEL_CTRL) ? GDK_CONTROL : 0) | ((flags & wxACCEL_ALT) ? GDK_ALT : 0);
    gtk.accelLabelSetAccel(child, gtk.unicodeToKeyval(code), modifiers);
    return true;
}
#else
bool ShowShortcutHint(wxMenuItem*, int, wxUniChar) { return false; }
#endif
