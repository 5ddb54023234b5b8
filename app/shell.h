// The interactive start and main loop, with the command dispatch and the application's texts:
// the title, and the two label strings of the function-key bar (one character per column, each
// key's label over its box: columns 0-5 F1, 7-12 F2, 14-20 F3, 52-58 F8, 60-66 F9, 68-73 F10).
#pragma once
#include <algorithm>
#include <string_view>

#include "ui/event.h"

// The title bar: program, version and date, one space at each end.
inline constexpr char TITLE_TEXT[] = " KALVEN 1.0 of 23 Dec 2026 - Memo documents to RTF and back ";
// The main screen: F1 "Help", F2 "KALVEN" (Memo to RTF), F3 "VENKAL" (RTF to Memo), F8 "Quit".
inline constexpr char MAIN_KEY_LABELS[] =
    " Help  KALVEN  VENKAL                                 Quit                ";
// The help window and the file dialogs: F9 "Cancel", F10 "OK".
inline constexpr char DIALOG_KEY_LABELS[] =
    "                                                             Cancel   OK                  ";

static_assert(std::string_view(MAIN_KEY_LABELS).size() == 74);
static_assert(std::string_view(MAIN_KEY_LABELS).substr(1, 4) == "Help");
static_assert(std::string_view(MAIN_KEY_LABELS).substr(7, 6) == "KALVEN");
static_assert(std::string_view(MAIN_KEY_LABELS).substr(15, 6) == "VENKAL");
static_assert(std::string_view(MAIN_KEY_LABELS).substr(54, 4) == "Quit");
// Nothing but the four labels: every other column is blank.
static_assert(std::count(MAIN_KEY_LABELS, MAIN_KEY_LABELS + 74, ' ') == 74 - 20);
static_assert(std::string_view(DIALOG_KEY_LABELS).size() == 90);
static_assert(std::string_view(DIALOG_KEY_LABELS).substr(61, 6) == "Cancel");
static_assert(std::string_view(DIALOG_KEY_LABELS).substr(70, 2) == "OK");
static_assert(std::count(DIALOG_KEY_LABELS, DIALOG_KEY_LABELS + 90, ' ') == 90 - 8);
// The title bar shows 80 cells of 8 pixels.
static_assert(std::string_view(TITLE_TEXT).size() <= 80);
static_assert(TITLE_TEXT[0] == ' ' && TITLE_TEXT[sizeof TITLE_TEXT - 2] == ' ');

// Number of titles on this program's menu bar (Convert, Quit, Help).
constexpr uint16_t MENU_TITLE_COUNT = 3;

// Sets up the screen and dispatches events until the program ends; never returns.
[[noreturn]] void runInteractive();
// Runs the command of a menu code and returns when it is done; codes without one are ignored.
// Quit (0x21) and F8 (0x142) end the program with status 0.
void dispatchMenuCode(MenuCode code);
