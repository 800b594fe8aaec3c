/*
 * Drives the separator dialog inside a real main window that has a 30-second tune loaded. Modal
 * dialogs are answered by registering a handler with AnswerNextModal before the click that opens
 * them. The handler then runs while the dialog is up and closes it, so the click returns. WithBars
 * and WithInfo wrap this pattern, and WithInfo is nested inside WithBars. Selections are placed in
 * the area panel directly. Results are read from the window's separator table, the list rows, the
 * picture's bar markers and the recorded messages.
 */
#include "areas/ui/CBarDlg.h"

#include "app/CommandTable.h"
#include "app/ui/MainWindowFixture.h"
#include "areas/ui/CAreaDlg.h"
#include "areas/ui/CInfoDlg.h"
#include "audio/ui/CWavePicture.h"
#include "fakes/ModalWatcher.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace harkwell {
namespace {

using testing::Click;

class CBarDlgTest : public testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        window_ = Start();
        // The tune is 30 s, which is 1,323,000 frames at 44100 Hz.
        LoadThroughThePrompt(*window_, testing::WriteTune(dir_, "tune.wav", 30 * 44100));
    }

    // Opens the bar dialog from the area panel and runs `act` on it while it is open.
    void WithBars(std::function<void(CBarDlg&)> act)
    {
        bool ran = false;
        // The handler must be registered before the click, because the click does not return until
        // the modal dialog closes.
        testing::AnswerNextModal<CBarDlg>([&](CBarDlg* bars) {
            ran = true;
            act(*bars);
            // If act has already closed the dialog, it is not closed a second time.
            if (bars->isVisible()) bars->Press(CBarDlg::kClose);
        });
        Click(window_->ButtonHost(command::kBarInfo));
        // If ran is still false, no bar dialog appeared during the click.
        EXPECT_TRUE(ran) << "the bar dialog did not open";
    }

    // Opens the selected separator's details and runs `act` on them.
    static void WithInfo(CBarDlg& bars, std::function<void(CInfoDlg&)> act)
    {
        bool ran = false;
        testing::AnswerNextModal<CInfoDlg>([&](CInfoDlg* info) {
            ran = true;
            act(*info);
            // Closing the details dialog is what lets bars.Press return to the caller.
            Click(info->CloseButton());
        });
        bars.Press(CBarDlg::kSetInfo);
        EXPECT_TRUE(ran) << "the separator's details did not open";
    }

    static std::vector<std::string> Rows(CBarDlg& bars)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < bars.Rows()->count(); ++i) rows.push_back(bars.Rows()->item(i)->text().toStdString());
        return rows;
    }

    // The panel's stretch and the piece selected in it, as Copy Down and a drag leave them.
    void SelectInPanel(std::uint32_t dataStart, std::uint32_t start, std::uint32_t end)
    {
        // The stretch is 10 s of tune at 44100 Hz, starting at dataStart. The selection is counted
        // from the stretch's start, so tune frame = dataStart + start.
        window_->AreaPanel().ShowStretch({dataStart, 10 * 44100, 44100, {start, end, false}});
    }

    // This is the live table that the dialogs edit, so a check sees changes as soon as they
    // happen.
    const SeparatorTable& Table() const { return window_->Setup().separators; }

    // The tune's bar lines (not its beat lines) as the picture shows them.
    std::vector<std::uint32_t> TuneBarLines() const
    {
        std::vector<std::uint32_t> frames;
        // Markers(0) is the tune's picture. Only bar-coloured markers are kept, and beat lines are
        // left out.
        for (const auto& marker : window_->Pictures().Markers(0))
            if (marker.colour == kBarLineColour) frames.push_back(marker.frame);
        return frames;
    }

    std::unique_ptr<CCopyDownDlg> window_;
};

TEST_F(CBarDlgTest, AddsSetsAndDeletesSeparatorsAtThePanelsSelection)
{
    // The selection starts at tune frame 441000, which is 10 s in.
    SelectInPanel(441000, 0, 22050);
    WithBars([&](CBarDlg& bars) {
        EXPECT_EQ(bars.windowTitle(), "Separator Information");
        EXPECT_EQ(Rows(bars), std::vector<std::string>{"開始位置 000 秒  60 bpm"});

        // The new separator goes at the selection's start and copies the first separator's values,
        // so it also reads 60 bpm.
        bars.Press(CBarDlg::kAddSeparator);
        EXPECT_EQ(Rows(bars), (std::vector<std::string>{"開始位置 000 秒  60 bpm", "開始位置 010 秒  60 bpm"}));
        EXPECT_EQ(bars.Rows()->currentRow(), 1) << "the separator in force at the selection";

        // A quarter-note separator whose quarter is the 22050 frames selected: 120 bpm.
        WithInfo(bars, [](CInfoDlg& info) { info.NoteValueList()->setCurrentIndex(1); });
        bars.Press(CBarDlg::kBaseWidth);
        EXPECT_EQ(Rows(bars)[1], "開始位置 010 秒  120 bpm");
        EXPECT_EQ(Table().baseLength[1], 22050);

        // 4000 frames is under the 4410-frame minimum, so the press only posts a message.
        SelectInPanel(441000, 0, 4000);
        bars.Press(CBarDlg::kBaseWidth);
        EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"指定されている範囲が無い、あるいは、狭すぎます。"});
        EXPECT_EQ(Table().baseLength[1], 22050);

        // The first separator cannot be deleted, so the press posts a message and both separators
        // stay.
        bars.Rows()->setCurrentRow(0);
        bars.Press(CBarDlg::kDelSeparator);
        EXPECT_EQ(messages_.Texts().back(), "Can not delete the first separator.");
        EXPECT_EQ(Table().separatorCount, 2);

        bars.Rows()->setCurrentRow(1);
        bars.Press(CBarDlg::kDelSeparator);
        EXPECT_EQ(Rows(bars), std::vector<std::string>{"開始位置 000 秒  60 bpm"});
    });
    // The bar lines after the deleted separator follow the one before it: 4/4
    // bars of four 44100-frame quarter notes (an eighth of 22050 frames), all
    // through the tune.
    const auto lines = TuneBarLines();
    // Bars of 176400 frames fit eight times in 1,323,000 frames, at 0 through 1234800.
    ASSERT_EQ(lines.size(), 8u);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], i * 176400) << i;
}

TEST_F(CBarDlgTest, TheDetailsEditTheSeparatorAtOnce)
{
    // An empty selection at frame 0 makes the dialog open on the first separator.
    SelectInPanel(0, 0, 0);
    WithBars([&](CBarDlg& bars) {
        WithInfo(bars, [&](CInfoDlg& info) {
            EXPECT_EQ(info.windowTitle(), "Information");
            EXPECT_EQ(info.TimeSignatureList()->currentText(), "4/4");
            EXPECT_EQ(info.NoteValueList()->currentText(), "Eight Note");
            EXPECT_EQ(info.LengthBox()->value(), 500);
            EXPECT_EQ(info.TempoBox()->text(), "60");

            // Typing 250: the length and the tempo change at once.
            info.LengthBox()->findChild<QLineEdit*>()->setText(QStringLiteral("250"));
            EXPECT_EQ(Table().baseLength[0], 11025);
            EXPECT_EQ(info.TempoBox()->text(), "120");
            EXPECT_EQ(TuneBarLines()[1], 4u * 22050) << "the bar lines follow at once: four quarters of two eighths";

            // A tempo typed sets the length that gives it; one no length gives is refused and named.
            const auto typeTempo = [&](const char* text) {
                info.TempoBox()->setText(QString::fromUtf8(text));
                emit info.TempoBox()->editingFinished();
            };
            // 90 bpm gives a quarter of 44100 * 60 / 90 = 29400 frames, so an eighth is 14700
            // frames. At 44.1 frames per ms that is 333.3 ms, shown as 333.
            typeTempo("90");
            EXPECT_EQ(Table().baseLength[0], 14700) << "an eighth of a quarter of 2/3 s";
            EXPECT_EQ(info.LengthBox()->value(), 333);
            EXPECT_EQ(info.TempoBox()->text(), "90");
            EXPECT_TRUE(messages_.messages.empty());
            // Each bad entry leaves the length alone, puts "90" back in the box and posts exactly
            // one message. The messages are cleared before the next entry.
            for (const char* wrong : {"0", "fast", "1300"}) {
                SCOPED_TRACE(wrong);
                typeTempo(wrong);
                EXPECT_EQ(Table().baseLength[0], 14700);
                EXPECT_EQ(info.TempoBox()->text(), "90");
                EXPECT_EQ(messages_.Texts(),
                          std::vector<std::string>{
                              "The tempo must be a whole number of beats per minute from 1 to 300."});
                messages_.messages.clear();
            }

            info.LengthBox()->findChild<QLineEdit*>()->setText(QStringLiteral("500"));
            ASSERT_EQ(Table().baseLength[0], 22050);
            // Changing to quarter doubles the length to 44100 frames, or 1000 ms, and the tempo
            // stays at 60.
            info.NoteValueList()->setCurrentIndex(1);  // Quarter Note
            EXPECT_EQ(Table().baseLength[0], 44100);
            EXPECT_EQ(info.LengthBox()->value(), 1000);
            EXPECT_EQ(info.TempoBox()->text(), "60");

            info.TimeSignatureList()->setCurrentIndex(1);  // 3/4
            EXPECT_EQ(Table().timeSignature[0], 1);
            EXPECT_EQ(TuneBarLines()[1], 3u * 44100) << "three quarter notes a bar";

            // A length of 0 is refused with a message, and the table is left unchanged.
            info.LengthBox()->findChild<QLineEdit*>()->setText(QStringLiteral("0"));
            EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"CInfoDlg::ErrorMsg"});
            EXPECT_EQ(Table().baseLength[0], 44100) << "a length of 0 changes nothing";
        });
        // The row is re-read once the details dialog closes, and it shows the restored 60 bpm.
        EXPECT_EQ(Rows(bars)[0], "開始位置 000 秒  60 bpm");
    });
}

TEST_F(CBarDlgTest, OneDetailsDialogAtATime)
{
    WithBars([&](CBarDlg& bars) {
        WithInfo(bars, [&](CInfoDlg&) {
            // Pressing for details while a details dialog is already open only posts a message,
            // and no second dialog opens.
            bars.Press(CBarDlg::kSetInfo);
            EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Other input dialog is open now."});
        });
    });
}

}  // namespace
}  // namespace harkwell
