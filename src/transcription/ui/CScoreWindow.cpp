/*
 * Builds the fixed-size score dialog: a scroll area holding a CScorePicture, a guidance line and
 * four bitmap buttons. A click on a bar goes straight to the openBar hook; the play buttons pass
 * the chosen measure, or 0, to their hooks; Export writes the picture's current work to a file the
 * user names. The owner keeps the picture up to date through ShowWork, ShowNoTune and ShowPlaying.
 */
#include "transcription/ui/CScoreWindow.h"

#include "common/CollectingMessageSink.h"
#include "common/ErrorReport.h"
#include "transcription/ScoreExport.h"
#include "transcription/ui/CScorePicture.h"
#include "widgets/ui/COffScreenPicture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace harkwell {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 640;
constexpr PictureRect kPagePlace{10, 10, 890, 560};
constexpr PictureRect kGuidancePlace{310, 566, 790, 630};
constexpr std::array<PictureRect, 4> kButtonPlaces{{
    {10, 600, 98, 627},    // Play Score
    {110, 600, 198, 627},  // Sync Play
    {210, 600, 298, 627},  // Export...
    {800, 600, 888, 627},  // Close
}};

}  // namespace

CScoreWindow::CScoreWindow(QWidget* parent, FilePrompt& prompt, MessageSink& messages, Hooks hooks)
    : QDialog(parent), prompt_(prompt), messages_(messages), hooks_(std::move(hooks)), scroller_(new QScrollArea(this)),
      picture_(new CScorePicture(nullptr,
                                 [this](std::size_t measure) {
                                     // The clicked bar's measure is handed on; the picture has
                                     // already lit it.
                                     if (hooks_.openBar) hooks_.openBar(measure);
                                 })),
      guidance_(new QLabel(this)), buttons_(std::make_unique<CButtonFamily>(ButtonFamilyKind::B))
{
    setWindowTitle(tr("Score"));
    setFixedSize(kWidth, kHeight);
    scroller_->setGeometry(kPagePlace.left, kPagePlace.top, kPagePlace.Width(), kPagePlace.Height());
    // setWidget reparents the picture, created without a parent, to the scroll area, which then
    // owns it.
    scroller_->setWidget(picture_);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setBackgroundRole(QPalette::Base);
    guidance_->setGeometry(kGuidancePlace.left, kGuidancePlace.top, kGuidancePlace.Width(), kGuidancePlace.Height());
    guidance_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    guidance_->setWordWrap(true);
    guidance_->setText(tr("Click a bar to write it in the analyze dialog. Play Score and Sync Play start at the "
                          "chosen bar."));

    const QString captions[] = {tr("Play Score"), tr("Sync Play"), tr("Export\u2026"), tr("  Close")};
    const auto press = [this](std::uint32_t tag) { OnButton(tag); };
    for (std::size_t i = 0; i < kButtonPlaces.size(); ++i) {
        auto* host = new COffScreenPicture(this);
        hosts_.push_back(host);
        // Each button's tag is its index in kButtonPlaces and captions, which OnButton switches
        // on.
        const int tag = static_cast<int>(i);
        // Only the first call takes the press handler.
        if (i == 0)
            buttons_->CreateFirstButton(press, nullptr, host, kButtonPlaces[i], captions[i], kReleasedButtonBitmap,
                                        kPressedButtonBitmap, tag);
        else
            buttons_->AddButton(host, kButtonPlaces[i], captions[i], kReleasedButtonBitmap, kPressedButtonBitmap, tag);
    }
    buttons_->ShowAll();
}

// The buttons are torn down explicitly before the family object is destroyed.
CScoreWindow::~CScoreWindow() { buttons_->DestroyAll(); }

QString CScoreWindow::GuidanceText() const { return guidance_->text(); }

void CScoreWindow::ShowWork(const Transcription& work)
{
    // The choice is read before SetWork and handed back after it, so refreshing the work keeps the
    // chosen bar.
    const std::optional<std::size_t> chosen = picture_->Chosen();
    picture_->SetWork(work);
    picture_->Choose(chosen);
}

void CScoreWindow::ShowNoTune() { picture_->Clear(); }

void CScoreWindow::ShowPlaying(bool score, bool synced)
{
    // Play Score offers Stop only while the score plays without sync; Sync Play offers Stop
    // whenever synced.
    buttons_->SetCaption(kPlayScore, score && !synced ? tr("  Stop") : tr("Play Score"));
    buttons_->SetCaption(kSyncPlay, synced ? tr("  Stop") : tr("Sync Play"));
    buttons_->ShowAll();
}

// With no bar chosen, playing starts at the first measure.
std::size_t CScoreWindow::PlayFrom() const { return picture_->Chosen().value_or(0); }

void CScoreWindow::OnButton(std::uint32_t tag)
{
    switch (tag) {
    case kPlayScore:
        if (hooks_.playScore) hooks_.playScore(PlayFrom());
        break;
    case kSyncPlay:
        if (hooks_.syncPlay) hooks_.syncPlay(PlayFrom());
        break;
    case kExport: Export(); break;
    case kClose: hide(); break;
    default: break;
    }
}

void CScoreWindow::Export()
{
    // No plan means no tune or a work that could not be planned.
    if (!picture_->Plan()) {
        ShowPlainMessage(messages_, tr("There is no score to export: load a tune first.").toStdString());
        return;
    }
    SaveFileRequest request;
    request.defaultExtension = "musicxml";
    request.filters = {{tr("MusicXML score (*.musicxml)").toStdString(), {"*.musicxml"}},
                       {tr("Standard MIDI file (*.mid)").toStdString(), {"*.mid"}}};
    const std::optional<std::string> path = prompt_.PromptSave(request);
    // A cancelled prompt ends quietly.
    if (!path) return;
    const std::optional<ScoreFileFormat> format = ScoreFileFormatOf(*path);
    // The format comes only from the name's ending, whichever filter was picked.
    if (!format) {
        ShowPlainMessage(messages_, tr("The score is not written [%1]: the name must end in .musicxml or .mid")
                                        .arg(QString::fromStdString(*path))
                                        .toStdString());
        return;
    }
    // What the writer says goes into one message that names the file.
    CollectingMessageSink said;
    const bool written = ExportScore(*path, *format, picture_->Work(), said);
    // On failure the message opens with a line naming the file; on success only the writer's own
    // lines appear, and nothing at all when it said nothing.
    QString text = written ? QString() : tr("The score is not written to %1:").arg(QString::fromStdString(*path));
    for (const std::string& line : said.texts)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(line);
    if (!text.isEmpty()) ShowPlainMessage(messages_, text.toStdString());
}

}  // namespace harkwell
