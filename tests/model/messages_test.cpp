#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "model/messages.h"
#include "tests/support/saved_language.h"
#include "model/text.h"

namespace {

enum { kArabic = 1, kEnglish = 2, kFrench = 3, kSpanish = 4 };

std::string Utf8(const wchar_t* text)
{
    if (!text) return "<null>";
    return Utf8FromWide(text);
}

// The stored entry of one table, independent of g_language.
const wchar_t* Entry(int language, int number)
{
    return g_messageTables[language - 1][number];
}

std::string Text(int language, int number)
{
    return Utf8(Entry(language, number));
}

using MessagesTest = SavedLanguageTest;

}  // namespace

TEST_F(MessagesTest, LookupFollowsTheCurrentLanguageAtEachCall)
{
    g_language = kEnglish;
    EXPECT_EQ(Utf8(GetMessageRaw(851)), "Thermal resistance");
    EXPECT_EQ(GetMessageRaw(851), Entry(kEnglish, 851));  // the stored text, not a copy
    g_language = kFrench;
    EXPECT_EQ(Utf8(GetMessageRaw(853)), "Zonage thermique");
    g_language = kSpanish;
    EXPECT_EQ(Utf8(GetMessageRaw(853)), "Zona térmica");
    g_language = kArabic;
    EXPECT_EQ(Utf8(GetMessageRaw(853)), "تنطيق حراري");
    g_language = kEnglish;
    EXPECT_EQ(Utf8(GetMessageRaw(853)), "Thermal zoning");
}

TEST_F(MessagesTest, OtherLanguageValuesAndOutOfRangeNumbersGiveNull)
{
    for (int32_t language : {0, 5, -1}) {
        g_language = language;
        for (int32_t k = 0; k < MESSAGE_COUNT; ++k) ASSERT_EQ(GetMessageRaw(k), nullptr) << language << " " << k;
    }
    g_language = kEnglish;
    EXPECT_EQ(GetMessageRaw(-1), nullptr);
    EXPECT_EQ(GetMessageRaw(MESSAGE_COUNT), nullptr);
}

TEST_F(MessagesTest, MissingEntriesGiveNull)
{
    for (int language = kArabic; language <= kSpanish; ++language) {
        g_language = language;
        for (int k : {4, 5, 6, 7, 625, 648}) EXPECT_EQ(GetMessageRaw(k), nullptr) << language << " " << k;
    }
}

TEST_F(MessagesTest, EveryListedNumberHasAnEnglishText)
{
    // The first 1200 numbers are the original catalogue, all given but the few its lists
    // skip, which stay empty: texts added later take numbers above it, and the next test
    // holds them to every language.
    const std::vector<int> skipped = {4, 5, 6, 7, 625, 648};
    for (int k = 0; k < 1200; ++k) {
        bool isSkipped = std::find(skipped.begin(), skipped.end(), k) != skipped.end();
        EXPECT_EQ(Entry(kEnglish, k) == nullptr, isSkipped) << k;
    }
}

TEST_F(MessagesTest, EveryTableHasEveryEnglishEntry)
{
    for (int language : {kArabic, kFrench, kSpanish})
        for (int k = 0; k < MESSAGE_COUNT; ++k)
            EXPECT_EQ(Entry(language, k) == nullptr, Entry(kEnglish, k) == nullptr) << language << " " << k;
}

TEST_F(MessagesTest, EntryWithoutTextIsEmptyInEveryLanguage)
{
    for (int language = kArabic; language <= kSpanish; ++language) {
        g_language = language;
        ASSERT_NE(GetMessageRaw(1129), nullptr) << language;
        EXPECT_EQ(GetMessageRaw(1129)[0], L'\0') << language;
    }
    // No other entry is empty: an empty text would show nothing where a word belongs.
    for (int language = kArabic; language <= kSpanish; ++language)
        for (int k = 0; k < MESSAGE_COUNT; ++k)
            if (k != 1129 && Entry(language, k)) {
                EXPECT_NE(Entry(language, k)[0], L'\0') << language << " " << k;
            }
}

TEST_F(MessagesTest, SymbolsAndLanguageNamesAreTheSameInEveryLanguage)
{
    std::vector<int> same = {519, 520, 522, 524, 526};
    for (int k = 536; k <= 588; ++k) same.push_back(k);
    for (int k : same) {
        ASSERT_NE(Entry(kEnglish, k), nullptr) << k;
        for (int language = kArabic; language <= kSpanish; ++language) EXPECT_EQ(Text(language, k), Text(kEnglish, k)) << k;
    }
    EXPECT_EQ(Text(kEnglish, 519), "\u2194");
    EXPECT_EQ(Text(kEnglish, 526), "\u2190");
    EXPECT_EQ(Text(kEnglish, 584), "\u263C");
    // Greek: small letter at the even number, its capital next; no final sigma.
    const char32_t smallLetters[] = U"αβγδεζηθικλμνξοπρστυφχψω";
    for (int i = 0; i < 24; ++i) {
        const wchar_t* small = Entry(kEnglish, 536 + 2 * i);
        const wchar_t* capital = Entry(kEnglish, 537 + 2 * i);
        ASSERT_EQ(std::wcslen(small), 1u);
        ASSERT_EQ(std::wcslen(capital), 1u);
        EXPECT_EQ(static_cast<char32_t>(small[0]), smallLetters[i]) << i;
        EXPECT_EQ(static_cast<char32_t>(capital[0]), smallLetters[i] - 0x20) << i;
    }
    EXPECT_EQ(Text(kEnglish, 585), "عربي");
    EXPECT_EQ(Text(kEnglish, 586), "English");
    EXPECT_EQ(Text(kEnglish, 587), "Français");
    EXPECT_EQ(Text(kEnglish, 588), "Español");
    // The words beside the arrows are ordinary texts.
    EXPECT_EQ(Text(kEnglish, 521), "Up");
    EXPECT_EQ(Text(kEnglish, 527), "Left");
}

TEST_F(MessagesTest, RunsIndexedByArithmeticKeepTheirLengthAndOrder)
{
    struct Run {
        int first;
        int length;
        const char* firstText;
        const char* lastText;
    };
    const Run runs[] = {
        {473, 12, "January", "December"},
        {485, 12, "Jan", "Dec"},
        {504, 7, "Sn", "S"},
        {511, 8, "North", "North-West"},
        {896, 10, "Confort", "Active dehumidification"},
        {916, 17, "Orienting building along axis East-West and reduce sun exposition",
         "Protection from heavy rain necessary"},
        {1129, 70, "", "Building"},
    };
    for (const Run& run : runs) {
        EXPECT_EQ(Text(kEnglish, run.first), run.firstText) << run.first;
        EXPECT_EQ(Text(kEnglish, run.first + run.length - 1), run.lastText) << run.first;
        for (int k = run.first; k < run.first + run.length; ++k) EXPECT_NE(Entry(kEnglish, k), nullptr) << k;
    }
    // The entries right after each run belong to the next group.
    EXPECT_EQ(Text(kEnglish, 497), "Sunday");
    EXPECT_EQ(Text(kEnglish, 519), "\u2194");
    EXPECT_EQ(Text(kEnglish, 906), "Minimal temperature mean");
    EXPECT_EQ(Text(kEnglish, 933), "Early start");
    // The Arabic months are complete runs too.
    EXPECT_EQ(Text(kArabic, 473 + 11), "كانون الأول");
    EXPECT_EQ(Text(kArabic, 485 + 0), "كان 2");
    for (int k = 473; k < 497; ++k) EXPECT_NE(Entry(kArabic, k), nullptr) << k;
}

TEST_F(MessagesTest, ArabicTableFollowsItsOwnConventions)
{
    const std::wstring fullStop = L"\u06D4";
    for (int k = 589; k <= 622; ++k) {
        const wchar_t* text = Entry(kArabic, k);
        if (!text) continue;
        std::wstring unit(text);
        EXPECT_EQ(unit.substr(0, 2), L" (") << k;
        ASSERT_GE(unit.size(), 2u);
        EXPECT_EQ(unit.substr(unit.size() - 2), L")" + fullStop) << k;
    }
    for (int k = 1105; k <= 1125; ++k) {
        const std::string note = std::string("[Note ") + std::to_string(k - 104) + "] ";
        const std::string arabicNote = std::string("[إشارة ") + std::to_string(k - 104) + "] ";
        EXPECT_EQ(Text(kEnglish, k).rfind(note, 0), 0u) << k;
        if (Entry(kArabic, k)) {
            EXPECT_EQ(Text(kArabic, k).rfind(arabicNote, 0), 0u) << k;
        }
        for (int language : {kFrench, kSpanish})
            if (Entry(language, k)) {
                EXPECT_EQ(Text(language, k).rfind(note, 0), 0u) << language << " " << k;
            }
    }
    EXPECT_EQ(Text(kArabic, 1128), "، ");
    // Arabic menu entries carry no mnemonic marks.
    for (int k = 0; k < MESSAGE_COUNT; ++k)
        if (Entry(kArabic, k)) {
            EXPECT_EQ(std::wcschr(Entry(kArabic, k), L'&'), nullptr) << k;
        }
}

TEST_F(MessagesTest, TextsGivenInEveryLanguage)
{
    struct Cell {
        int number;
        const char* english;
        const char* french;
        const char* spanish;
        const char* arabic;
    };
    const Cell cells[] = {
        {0, "Quenor Oskel - ", "Quenor Oskel - ", "Quenor Oskel - ", "كوينور الأوسكل - "},
        {3, "Alert!", "Alerte!", "Alarma!", "تنبيه!"},
        // The box of a form post that fails.
        {8, "This release is no more supported. You can download updated release from the plateforme!",
         "Cette version n'est plus prise en charge. Vous pouvez télécharger la version à jour depuis la plateforme!",
         "Esta versión ya no tiene soporte. ¡Puede descargar la versión actualizada desde la plataforma!",
         "لم يعد هذا الإصدار مدعومًا. يمكنك تنزيل الإصدار المحدّث من المنصة!"},
        {9, "Guide.pdf", "Guide.pdf", "Guía.pdf", "الدليل.pdf"},
        {384, "Part", "Part", "Parte", "جزء"},
        {385, "Part", "Part", "Parte", "جزء"},
        {464, "Help", "Aide", "Ayuda", "مساعدة"},
        {504, "Sn", "D", "D", "د"},
        {505, "M", "l", "L", "ن"},
        {506, "T", "M", "Ma", "ث"},
        {507, "W", "Me", "Mi", "ر"},
        {508, "Th", "J", "J", "خ"},
        {509, "F", "V", "V", "ج"},
        {510, "S", "S", "S", "س"},
        {589, " (%)", " (%)", " (%)", " (%)۔"},
        {591, " (d)", " (j)", " (d)", " (ي)۔"},
        {601, " (m)", " (m)", " (m)", " (م)۔"},
        {603, " (m²)", " (m²)", " (m²)", " (م²)۔"},
        {622, " (w/m².k)", " (w/m².k)", " (w/m².k)", " (و/م².ك)۔"},
        {772, "Procedure", "Procédure", "Procedura", "إجراء"},
        {851, "Thermal resistance", "Résistance thermique", "Resistencia térmica", "المقاومة الحرارية"},
        {853, "Thermal zoning", "Zonage thermique", "Zona térmica", "تنطيق حراري"},
        {883, "A0", "A0", "A0", "أ0"},
        {887, "A4", "A4", "A4", "أ4"},
        {937, "Region", "Région", "Región", "جهة"},
        {938, "Province", "Province", "Provincia", "إقليم"},
        {939, "County", "Commune", "Condado", "جماعة"},
        {1076, "Quenor-Oskel file (*.okf)|*.okf", "Quenor-Oskel fichier (*.okf)|*.okf",
         "Quenor-Oskel fichero (*.okf)|*.okf", "ملف كوينور الأوسكل (*.ظغخ)|*.ظغخ"},
        {1077, "Interoperable file (*.qox)|*.qox", "Interoperable fichier (*.qox)|*.qox",
         "Interoperabilidad fichero (*.qox)|*.qox", "ملف التبادل (*.qox)|*.qox"},
        {1094, "x:", "x:", "x:", "س:"},
        {1097, "w:", "w:", "w:", "م:"},
        {1128, ", ", ", ", ", ", "، "},
    };
    for (const Cell& cell : cells) {
        EXPECT_EQ(Text(kEnglish, cell.number), cell.english) << cell.number;
        EXPECT_EQ(Text(kFrench, cell.number), cell.french) << cell.number;
        EXPECT_EQ(Text(kSpanish, cell.number), cell.spanish) << cell.number;
        EXPECT_EQ(Text(kArabic, cell.number), cell.arabic) << cell.number;
    }
}

// English texts every user reads, spelled right, and the unit suffixes written as the
// units are (degrees Celsius, kilojoules).
TEST_F(MessagesTest, EnglishTextsAreSpelledRight)
{
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {19, "Merge a file"},
        {593, " (°C)"},
        {599, " (kJ/kg)"},
        {784, "Psychrometer"},
        {899, "Mass effect with night ventilation"},
        {916, "Orienting building along axis East-West and reduce sun exposition"},
        {928, "Heavy and thick external and internal walls"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(kEnglish, c.number), c.text) << c.number;
    // Every English text, checked for the misspellings once found in them.
    for (int k = 0; k < MESSAGE_COUNT; ++k) {
        const std::string text = Text(kEnglish, k);
        for (const char* wrong : {"Mege ", "Psychometer", "effet", " an thick", "Est-", "(°c)", "kj/"})
            EXPECT_EQ(text.find(wrong), std::string::npos) << k << ": " << text;
    }
}

TEST_F(MessagesTest, TextsKeepTheirTabsBlanksAndMarkup)
{
    EXPECT_EQ(Text(kEnglish, 11), "&New\t^N");
    EXPECT_EQ(Text(kArabic, 11), "جديد\t^ي");
    EXPECT_EQ(Text(kEnglish, 63), "Selected objects: ");
    EXPECT_EQ(Text(kEnglish, 924), "Large openings 40-80%");
    EXPECT_EQ(Text(kEnglish, 19), "Merge a file");
    EXPECT_EQ(Text(kEnglish, 1199),
              "<HTML><BODY BGCOLOR='#FFFFFF'><FONT FACE='Arial, sans-serif' SIZE=2>There is no available report "
              "yet!</FONT></BODY></HTML>");
    EXPECT_EQ(Text(kArabic, 1199),
              "<HTML DIR='RTL'><BODY BGCOLOR='#FFFFFF'><FONT FACE='Arial, sans-serif' SIZE=4>لا يتوفر أي تقرير "
              "بعد.</FONT></BODY></HTML>");
    EXPECT_EQ(Text(kArabic, 1105), "[إشارة 1001] تحتوي العبارة على رمز غير متبع بحاصر!");
    // The About text: three lines, the second giving the release.
    const std::string about = Text(kEnglish, 2);
    EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 2);
    EXPECT_NE(about.find("4.7.2"), std::string::npos);
}

// The texts that send the user to Run name it as its menu item does (806), in every language.
TEST_F(MessagesTest, TextsThatNameRunNameItAsItsMenuDoes)
{
    for (int language : {kArabic, kEnglish, kFrench, kSpanish}) {
        std::string menu = Text(language, 806);
        // The Arabic sentence takes the item's word with its article.
        if (language == kArabic) menu = "\xD8\xA7\xD9\x84" + menu;
        for (int number : {1395, 1396, 1397})
            EXPECT_NE(Text(language, number).find(menu), std::string::npos) << language << " " << number << ": " << Text(language, number);
    }
}
