/*
 * Lists, as compile-time data, every command button of the main window, the area panel and the
 * analyze dialog: its number, caption, owning window and place. Command numbers run from 0 to 24,
 * and kCount, one past the last, sizes kCommandButtons. Each row starts with its own number in the
 * same order, so row i describes command i as long as that order is kept. Captions go through
 * HARKWELL_TEXT under one context so each can be translated, and each place is given in the client
 * pixels of the window named in the same row.
 */
#pragma once

#include "common/TextMarks.h"
#include "widgets/PictureRect.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace harkwell {

// The windows that carry command buttons.
enum class CommandWindow { Main, AreaPanel, AnalyzeDialog };

// One button as the table keeps it; `command` repeats the row's own index in kCommandButtons, so a
// lookup by number and the stored number agree.
struct CommandButton {
    std::uint32_t command;
    std::string_view caption;  // leading blanks are part of the look; translated under "harkwell::Commands"
    // Chooses whose client area `place` is measured in, so two buttons of different windows may
    // share a place: Area List (6) and Analyze List (11) both sit at 800, 5, one in the main
    // window and one in the area panel.
    CommandWindow window;
    PictureRect place;         // client pixels of its window
};

namespace command {
// The numbers index kCommandButtons directly and have no gaps. Close (0, 7, 12) and Play (2, 8,
// 16) each have one command per window, so the number, not the caption, tells which window's
// button was pressed.
inline constexpr std::uint32_t kClose = 0;
inline constexpr std::uint32_t kLoadWav = 1;
inline constexpr std::uint32_t kPlay = 2;
inline constexpr std::uint32_t kLoadCd = 3;
inline constexpr std::uint32_t kCopyDown = 4;
inline constexpr std::uint32_t kHelp = 5;
inline constexpr std::uint32_t kAreaList = 6;
inline constexpr std::uint32_t kClosePanel = 7;
inline constexpr std::uint32_t kPlayPanel = 8;
inline constexpr std::uint32_t kBarInfo = 9;
inline constexpr std::uint32_t kAnalyze = 10;
inline constexpr std::uint32_t kAnalyzeList = 11;
inline constexpr std::uint32_t kCloseAnalyze = 12;
inline constexpr std::uint32_t kLowPart = 13;
inline constexpr std::uint32_t kMidPart = 14;
inline constexpr std::uint32_t kHighPart = 15;
inline constexpr std::uint32_t kPlayAnalyze = 16;
inline constexpr std::uint32_t kInputScore = 17;
inline constexpr std::uint32_t kPowerSpectre = 18;
inline constexpr std::uint32_t kAnalyzeSetting = 19;
inline constexpr std::uint32_t kBaseWidth = 20;
inline constexpr std::uint32_t kAddSeparator = 21;
inline constexpr std::uint32_t kPlayScore = 22;
inline constexpr std::uint32_t kSyncPlay = 23;
inline constexpr std::uint32_t kPlaySetting = 24;
// One past the last command: both the size of kCommandButtons and the bound of valid numbers, 0 to
// kCount - 1.
inline constexpr std::uint32_t kCount = 25;
}  // namespace command

// Every command button of the main window and its two panels, by command number.
inline constexpr std::array<CommandButton, command::kCount> kCommandButtons{{
    {0, HARKWELL_TEXT("harkwell::Commands", "  Close"), CommandWindow::Main, {800, 220, 888, 247}},
    {1, HARKWELL_TEXT("harkwell::Commands", "  Load Wav"), CommandWindow::Main, {10, 5, 98, 32}},
    {2, HARKWELL_TEXT("harkwell::Commands", "  Play"), CommandWindow::Main, {10, 220, 98, 247}},
    {3, HARKWELL_TEXT("harkwell::Commands", "  Load CD"), CommandWindow::Main, {110, 5, 198, 32}},
    {4, HARKWELL_TEXT("harkwell::Commands", " Copy Down"), CommandWindow::Main, {110, 220, 198, 247}},
    {5, HARKWELL_TEXT("harkwell::Commands", "  Help"), CommandWindow::Main, {710, 220, 798, 247}},
    {6, HARKWELL_TEXT("harkwell::Commands", " Area List"), CommandWindow::Main, {800, 5, 888, 32}},
    {7, HARKWELL_TEXT("harkwell::Commands", "  Close"), CommandWindow::AreaPanel, {800, 200, 888, 227}},
    {8, HARKWELL_TEXT("harkwell::Commands", "  Play"), CommandWindow::AreaPanel, {10, 200, 98, 227}},
    {9, HARKWELL_TEXT("harkwell::Commands", " Bar Info"), CommandWindow::AreaPanel, {10, 5, 98, 32}},
    {10, HARKWELL_TEXT("harkwell::Commands", "  Analyze"), CommandWindow::AreaPanel, {110, 200, 198, 227}},
    {11, HARKWELL_TEXT("harkwell::Commands", "Analyze List"), CommandWindow::AreaPanel, {800, 5, 888, 32}},
    {12, HARKWELL_TEXT("harkwell::Commands", "  Close"), CommandWindow::AnalyzeDialog, {410, 500, 498, 527}},
    {13, HARKWELL_TEXT("harkwell::Commands", " Low Part"), CommandWindow::AnalyzeDialog, {110, 140, 198, 167}},
    {14, HARKWELL_TEXT("harkwell::Commands", " Mid Part"), CommandWindow::AnalyzeDialog, {210, 140, 298, 167}},
    {15, HARKWELL_TEXT("harkwell::Commands", " High Part"), CommandWindow::AnalyzeDialog, {310, 140, 398, 167}},
    {16, HARKWELL_TEXT("harkwell::Commands", "  Play"), CommandWindow::AnalyzeDialog, {10, 140, 98, 167}},
    {17, HARKWELL_TEXT("harkwell::Commands", "Input Score"), CommandWindow::AnalyzeDialog, {410, 10, 498, 37}},
    {18, HARKWELL_TEXT("harkwell::Commands", "Power Spectre"), CommandWindow::AnalyzeDialog, {410, 140, 498, 167}},
    {19, HARKWELL_TEXT("harkwell::Commands", "Analyze Setting"), CommandWindow::AnalyzeDialog, {410, 180, 498, 207}},
    {20, HARKWELL_TEXT("harkwell::Commands", "Base Width"), CommandWindow::AnalyzeDialog, {110, 10, 198, 37}},
    {21, HARKWELL_TEXT("harkwell::Commands", "Add Separator"), CommandWindow::AnalyzeDialog, {10, 10, 98, 37}},
    {22, HARKWELL_TEXT("harkwell::Commands", "Play Score"), CommandWindow::AnalyzeDialog, {10, 500, 98, 527}},
    {23, HARKWELL_TEXT("harkwell::Commands", "Sync Play"), CommandWindow::AnalyzeDialog, {110, 500, 198, 527}},
    {24, HARKWELL_TEXT("harkwell::Commands", "Play Setting"), CommandWindow::AnalyzeDialog, {310, 10, 398, 37}},
}};

}  // namespace harkwell
