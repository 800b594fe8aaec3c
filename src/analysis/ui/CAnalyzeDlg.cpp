/*
 * A fixed-size dialog for writing one bar by ear. A keyboard sounds and marks notes through a MIDI
 * synth, a picker chooses the length to write, and a staff shows the bar held by edits_ with the
 * cursor highlighted. Double-clicking a key, the picker's rest row, Delete, right-clicking a note
 * head and the undo keys all change the bar through edits_. Each change that succeeds ends in
 * AfterEdit, which redraws and reports the new grid. Guess Bar instead fills the bar from the
 * marked stretch of the tune. The dialog remembers which port it last programmed and which bend it
 * sent, so a key sends only what that port lacks.
 */
#include "analysis/ui/CAnalyzeDlg.h"

#include "analysis/BarDraft.h"
#include "analysis/BarGuess.h"
#include "analysis/NoteGuess.h"
#include "analysis/ui/CInstrumentList.h"
#include "analysis/ui/CKeyboardPicture.h"
#include "areas/ui/CSelectionMarking.h"
#include "audio/ListeningSettings.h"
#include "audio/ui/CWavePicture.h"
#include "common/ErrorReport.h"
#include "score/BarRests.h"
#include "score/GeneralMidi.h"
#include "score/HeadHit.h"
#include "score/MidiOutPort.h"
#include "score/StaffLayout.h"
#include "score/ui/CLongStaffPicture.h"
#include "widgets/SymbolGridLayout.h"
#include "widgets/ui/COffScreenPicture.h"
#include "widgets/ui/CSymbolGridPicture.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace harkwell {

namespace {

// Shown when a note would join a chord that is already full.
constexpr std::string_view kErrorMsg = "CAnalyzeDlg::ErrorMsg";
// Every key sounds at full MIDI velocity on the first MIDI channel.
constexpr int kVelocity = 127;
constexpr int kChannel = 0;
// The cursor's colours, 0x00BBGGRR, for even and odd positions.
constexpr std::uint32_t kEvenCursor = 0xFF9F9F;
constexpr std::uint32_t kOddCursor = 0xFFDFDF;
constexpr PictureRect kInstrumentPlace{360, 440, 510, 466};
constexpr PictureRect kGuidancePlace{10, 250, 510, 320};
constexpr PictureRect kGuessBarPlace{210, 500, 298, 527};

}  // namespace

CAnalyzeDlg::CAnalyzeDlg(QWidget* parent, std::function<bool()> tuneLoaded, MessageSink& messages, ScoreSound sound)
    : QDialog(parent), tuneLoaded_(std::move(tuneLoaded)), messages_(messages),
      pictureHost_(new COffScreenPicture(this)), keyboardHost_(new COffScreenPicture(this)), sound_(std::move(sound)),
      staffHost_(new COffScreenPicture(this)), pickerHost_(new COffScreenPicture(this)),
      instruments_(new CInstrumentList(this, kInstrumentPlace)), guidance_(new QLabel(this)),
      guessBarHost_(new COffScreenPicture(this))
{
    setWindowTitle(tr("Analyze"));
    setFixedSize(520, 540);
    // Without an instrument from the caller, the dialog points at its own, so every later read of
    // *sound_.instrument has a target.
    if (sound_.instrument == nullptr) sound_.instrument = &ownInstrument_;

    staff_ = std::make_unique<CLongStaffPicture>(messages_, staffHost_, kStaffPlace, kBarTicks,
                                                 kMidPart.lowest, kMidPart.highest,
                                                 [this](int x, int) { OnStaffClick(x); });

    // Each picker row is laid out kSymbolIdsPerRow wide; only its first kPickerColumns cells get a
    // symbol, and the rest stay 0.
    std::vector<int> symbols(static_cast<std::size_t>(kPickerRows * kSymbolIdsPerRow), 0);
    for (int row = 0; row < kPickerRows; ++row)
        for (int column = 0; column < kPickerColumns; ++column)
            symbols[static_cast<std::size_t>(row * kSymbolIdsPerRow + column)] =
                kPickerSymbols[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    picker_ = std::make_unique<CSymbolGridPicture>(*pickerHost_, messages_);
    picker_->CreateGrid(kPickerPlace, kPickerRows, kPickerColumns, symbols,
                        [this](int row, int column) { OnPickerPress(row, column); }, nullptr);
    picker_->Choose(1, 1, true);  // a quarter note
    picker_->ShowAll();
    // SetPartRange redraws the staff and highlights the cursor, which reads the picker's choice.
    // It must therefore come after both staff_ and picker_ exist.
    SetPartRange(kMidPart.lowest, kMidPart.highest);

    // This clamps to 0..127, the range of a MIDI program.
    instruments_->setCurrentIndex(std::clamp(*sound_.instrument, 0, 127));
    connect(instruments_, &QComboBox::currentIndexChanged, this, &CAnalyzeDlg::OnInstrumentChosen);

    guidance_->setGeometry(kGuidancePlace.left, kGuidancePlace.top, kGuidancePlace.Width(), kGuidancePlace.Height());
    guidance_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QString guidance = tr("\n\rDouble Click keyboard, then a note added to the staff.");
    // Stripping the carriage return leaves the text starting one line down.
    guidance_->setText(guidance.remove(QLatin1Char('\r')));
    guessBarButton_.CreateFirstButton([this](std::uint32_t) { GuessBarDraft(); }, nullptr, guessBarHost_,
                                      kGuessBarPlace, tr("Guess Bar"), kReleasedButtonBitmap, kPressedButtonBitmap, 0);
    // Right presses on the staff are caught in eventFilter; left clicks reach the staff's own
    // handler, OnStaffClick.
    staffHost_->installEventFilter(this);
    CreateShortcuts();
    HighlightCursor();
}

// The arrow keys move the cursor by the chosen length, so with a quarter chosen Right moves 4
// positions. Delete and the undo keys redraw only when edits_ reports a change.
void CAnalyzeDlg::CreateShortcuts()
{
    const auto add = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_Right), [this] {
        edits_.MoveCursor(PickerValue());
        HighlightCursor();
    });
    add(QKeySequence(Qt::Key_Left), [this] {
        edits_.MoveCursor(-PickerValue());
        HighlightCursor();
    });
    add(QKeySequence(Qt::Key_Delete), [this] {
        if (edits_.RemoveAtCursor()) AfterEdit();
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        if (edits_.Undo()) AfterEdit();
    });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] {
        if (edits_.Redo()) AfterEdit();
    });
}

bool CAnalyzeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == staffHost_ && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            const QPoint at = press->position().toPoint();
            OnStaffRightClick(at.x(), at.y());
            // The right press is consumed here, so the staff picture never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Note starts are tried from left to right, and the first chord whose head lies under the point is
// removed. A position's tick is p × 240, so position 4 sits at 960.
void CAnalyzeDlg::OnStaffRightClick(int x, int y)
{
    const ScoreGrid& grid = edits_.Grid();
    for (int p = 0; p < grid.BarLength(); ++p) {
        if (!grid.IsNoteAt(p)) continue;
        const ScoreGrid::Position& chord = grid.At(p);
        const std::vector<int> pitches(chord.entries.begin(), chord.entries.begin() + chord.count);
        if (!HitsChordHead(staff_->Layout(0), staff_->Span(), p * ScoreGrid::kSixteenthTicks, pitches, x, y)) continue;
        if (edits_.RemoveAt(p)) AfterEdit();
        return;
    }
}

// The staff is redrawn first, then the cursor mark goes over it. Any listener is then handed the
// grid as it now stands.
void CAnalyzeDlg::AfterEdit()
{
    RefreshStaff();
    HighlightCursor();
    if (gridChanged_) gridChanged_(edits_.Grid());
}

void CAnalyzeDlg::GuessBarDraft()
{
    if (!tune_ || !tuneLoaded_()) {
        ShowPlainMessage(messages_, tr("Guess Bar needs a tune: load one, and mark a bar of it.").toStdString());
        return;
    }
    const double sixteenth = shape_.sixteenthFrames;
    const double bar = sixteenth * shape_.sixteenths;
    // The NaN test also refuses a tempo that is unknown or 0. For example, with a sixteenth of
    // 5512.5 frames a 16-sixteenth bar is 88200 frames, and a stretch of 90000 passes because 1800
    // is within 2756.25.
    if (!(sixteenth > 0.0) || std::abs(double(stretch_.dataLength) - bar) > sixteenth / 2) {
        ShowPlainMessage(messages_, tr("Guess Bar takes one bar: this stretch is %1 frames long, and a bar of %2 "
                                       "sixteenths here is %3 frames. Mark one bar and analyze it.")
                                        .arg(stretch_.dataLength)
                                        .arg(shape_.sixteenths)
                                        .arg(std::llround(bar))
                                        .toStdString());
        return;
    }
    BarGuessSettings settings;
    settings.salience.a4Hz = concertPitch_;
    const BarGuess guess = GuessBar(tune_(), stretch_.dataStart, stretch_.dataLength, shape_.sixteenths, settings);
    switch (guess.outcome) {
    case BarGuess::Outcome::Guessed: break;
    case BarGuess::Outcome::TooShort:
        ShowPlainMessage(messages_, tr("This bar is too short to guess its notes.").toStdString());
        return;
    case BarGuess::Outcome::Unreadable:
        ShowPlainMessage(messages_, tr("Guess Bar cannot read this tune's format.").toStdString());
        return;
    }
    // The guess replaces the whole bar, cut to the bar length the grid has now.
    edits_.Replace(DraftGrid(guess.notes, edits_.Grid().BarLength()));
    AfterEdit();
}

CAnalyzeDlg::~CAnalyzeDlg() { guessBarButton_.DestroyAll(); }

void CAnalyzeDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The synth is opened ahead only on the first showing.
    if (shownBefore_) return;
    shownBefore_ = true;
    // The keys will want the synth soon; it takes a while to open.
    if (sound_.openAhead) sound_.openAhead();
}

QString CAnalyzeDlg::GuidanceText() const
{
    return guidance_->text();
}

void CAnalyzeDlg::SetPartRange(int lowest, int highest)
{
    // Resetting first destroys the old keyboard before the new one is built on the same host.
    keyboard_.reset();
    keyboard_ = std::make_unique<CKeyboardPicture>(
        messages_, keyboardHost_, kKeyboardPlace, lowest, highest, [this](int note) { OnKeyDown(note); },
        [this](int note) { OnKeyUp(note); }, [this](int note) { OnKeyDoubleClick(note); });
    keyboard_->Redraw();
    keyboard_->Show();
    // The staff takes the part's range too, and goes on showing the bar.
    staff_->SetRange(0, lowest, highest);
    RefreshStaff();
    HighlightCursor();
}

void CAnalyzeDlg::ColourKey(int note, int value)
{
    const KeyboardLayout& layout = keyboard_->Layout();
    if (note < layout.Lowest() || note > layout.Highest()) return;
    // The value wraps into 0..255, even when negative: -1 gives 255. A black key's colour holds v
    // in the third byte alone. A white key's colour holds 255 - v there and 0xFF in both low
    // bytes, so 0 gives 0xFFFFFF.
    const auto v = static_cast<std::uint32_t>(((value % 256) + 256) % 256);
    const std::uint32_t colour = KeyboardLayout::IsBlack(note) ? v * 0x10000 : (255 - v) * 0x10000 + 0x00FFFF;
    keyboard_->SetKeyColour(note, colour);
}

// Colours one key and redraws the whole keyboard at once.
void CAnalyzeDlg::SetKeyStrength(int note, int value)
{
    ColourKey(note, value);
    keyboard_->Redraw();
    keyboard_->Show();
}

AnalysisRange CAnalyzeDlg::Range() const
{
    return {stretch_.dataStart, stretch_.selection.start, stretch_.selection.end};
}

void CAnalyzeDlg::SetConcertPitch(double a4Hz)
{
    // A non-finite pitch falls back to the standard A4; any other value is held within the
    // listening settings' bounds.
    concertPitch_ = std::isfinite(a4Hz) ? std::clamp(a4Hz, ListeningSettings::kMinA4Hz, ListeningSettings::kMaxA4Hz)
                                         : kStandardA4Hz;
}

SalienceSettings CAnalyzeDlg::GuessSettings() const
{
    SalienceSettings settings;
    settings.a4Hz = concertPitch_;
    return settings;
}

void CAnalyzeDlg::AnalyzePart(PartRange part, const TuneSamples& tune, bool guess)
{
    SetPartRange(part.lowest, part.highest);
    // This holds one value per note; ColourKey passes over the notes outside the new keyboard's
    // range.
    const std::array<int, kNoteCount> values = PartKeyValues(messages_, tune, Range(), part, concertPitch_);
    // Every key coloured first, then one drawing: the picture is the same.
    for (int note = 0; note < kNoteCount; ++note) ColourKey(note, values[static_cast<std::size_t>(note)]);
    if (guess) {
        std::vector<int> notes;
        for (const NoteSalience& n : GuessNotes(tune, Range(), GuessSettings()).notes) notes.push_back(n.note);
        keyboard_->SetGuessedNotes(std::move(notes));  // draws and shows the colours too
        return;
    }
    keyboard_->Redraw();
    keyboard_->Show();
}

MidiOutPort* CAnalyzeDlg::Synth()
{
    // While the score plays, the song has the synth's notes to itself.
    if (scorePlaying_ || !sound_.synth) return nullptr;
    MidiOutPort* port = sound_.synth();
    // The program is resent only when the port differs from the last one programmed, or after
    // something cleared programmed_.
    if (port != nullptr && port != programmed_) {
        programmed_ = port;
        // A synth new to the keys, or reset by the score, bends nothing.
        sentBend_ = MidiTransposition::kCentreBend;
        // A synth that refuses the program plays the key with its own.
        (void)port->SendShort(PackShortMessage(kProgramChangeStatus | kChannel, *sound_.instrument, 0));
    }
    return port;
}

void CAnalyzeDlg::OnKeyDown(int note)
{
    keyboard_->ClearMarkedNotes();
    keyboard_->MarkNote(note);
    if (MidiOutPort* port = Synth()) {
        soundingNote_ = heardTranspose_.Note(note);
        soundingPort_ = port;
        // The bend goes before the key when it is not the synth's already.
        if (heardTranspose_.bend != sentBend_ &&
            port->SendShort(PackShortMessage(kPitchBendStatus | kChannel, heardTranspose_.BendLow(),
                                             heardTranspose_.BendHigh())))
            sentBend_ = heardTranspose_.bend;
        // A key that cannot sound is still marked and can still be written.
        (void)port->SendShort(PackShortMessage(kNoteOnStatus | kChannel, soundingNote_, kVelocity));
    }
}

// The port stored at key-down is used rather than Synth(), which returns null while the score
// plays.
void CAnalyzeDlg::OnKeyUp(int)
{
    // The note a key started always ends, even when the score began meanwhile.
    if (soundingNote_ < 0 || soundingPort_ == nullptr) return;
    (void)soundingPort_->SendShort(PackShortMessage(kNoteOffStatus | kChannel, soundingNote_, 0));
    soundingNote_ = -1;
    soundingPort_ = nullptr;
}

void CAnalyzeDlg::OnKeyDoubleClick(int note)
{
    keyboard_->ClearMarkedNotes();
    keyboard_->MarkNote(note);
    // With Shift the note joins the chord just written.
    const bool join = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    // The length written is the picker's value, so a quarter writes 4 sixteenths from the cursor.
    switch (edits_.WriteNote(note, PickerValue(), join)) {
    case BarEdits::Outcome::Written: AfterEdit(); break;
    case BarEdits::Outcome::ChordFull: ShowPlainMessage(messages_, kErrorMsg); break;
    case BarEdits::Outcome::OutsideBar: break;  // past the bar: nothing to write, nothing to say
    }
}

void CAnalyzeDlg::OnInstrumentChosen(int index)
{
    // An index of -1, from an empty list, is ignored, and so is any choice made while the score
    // plays. The new program goes only to a port that was already programmed; any other port gets
    // it from Synth().
    if (index < 0 || scorePlaying_) return;
    *sound_.instrument = index;
    if (programmed_ != nullptr) (void)programmed_->SendShort(PackShortMessage(kProgramChangeStatus | kChannel, index, 0));
}

void CAnalyzeDlg::ShowInstrument()
{
    // The blocker keeps OnInstrumentChosen from running while the list is set from outside.
    const QSignalBlocker quiet(instruments_);
    instruments_->setCurrentIndex(std::clamp(*sound_.instrument, 0, 127));
    // The synth is told again before the next key sounds.
    programmed_ = nullptr;
}

void CAnalyzeDlg::SetScorePlaying(bool playing)
{
    scorePlaying_ = playing;
    // Whichever way the score changed state, the next key reprograms the port and assumes a
    // centred bend.
    programmed_ = nullptr;
}

int CAnalyzeDlg::PickerValue() const
{
    const GridPosition chosen = picker_->GetChoice();
    // With no cell chosen, the length is a quarter, 4 sixteenths.
    if (chosen.row < 0 || chosen.column < 0) return kPickerValues[1][1];
    return kPickerValues[static_cast<std::size_t>(chosen.row)][static_cast<std::size_t>(chosen.column)];
}

void CAnalyzeDlg::OnPickerPress(int row, int column)
{
    picker_->ClearChoice();
    picker_->Choose(row, column, true);
    picker_->ShowAll();
    HighlightCursor();
    // A rest past the bar's end changes nothing.
    if (row == kPickerRestRow && edits_.WriteRest(PickerValue()) == BarEdits::Outcome::Written) AfterEdit();
}

double CAnalyzeDlg::NoteAreaLeft() const
{
    return staff_->Layout(0).XOrigin();
}

double CAnalyzeDlg::PositionWidth() const
{
    // The note area is split into 16 positions even when the bar is shorter. For example, a width
    // of 500 and an origin of 100 give 25 pixels a position.
    return (staff_->Layout(0).Width() - NoteAreaLeft()) / ScoreGrid::kPositions;
}

void CAnalyzeDlg::OnStaffClick(int x)
{
    if (x < NoteAreaLeft()) return;
    // The cursor is the position under the click, rounded down: x 160 with origin 100 and width 25
    // gives 2. Past a short bar, this places the cursor where writes return OutsideBar.
    edits_.SetCursor(static_cast<int>((x - NoteAreaLeft()) / PositionWidth()));
    HighlightCursor();
}

void CAnalyzeDlg::HighlightCursor()
{
    const double left = NoteAreaLeft();
    const double step = PositionWidth();
    const int p = edits_.Grid().Cursor();
    // The mark starts half a position before the cursor's grid line and spans the chosen length.
    // For example, origin 100, step 25, cursor 4 and a quarter give 187 to 287.
    const auto x0 = static_cast<int>(left + p * step - step / 2);
    int x1 = static_cast<int>(x0 + PickerValue() * step);
    staff_->ClearMarks(0);
    const int barLength = edits_.Grid().BarLength();
    if (barLength < ScoreGrid::kPositions) {
        // The positions past a shorter bar are greyed from where a click
        // would take the cursor past it; a cursor in the bar stops there.
        const auto barEnd = static_cast<int>(left + barLength * step);
        staff_->AddMark(0, barEnd, staff_->Layout(0).Width(), kPastBarColour);
        if (p < barLength) x1 = std::min(x1, barEnd);
    }
    staff_->AddMark(0, x0, x1, p % 2 == 0 ? kEvenCursor : kOddCursor);
    staff_->Repaint();
}

void CAnalyzeDlg::RefreshStaff()
{
    staff_->ClearNotes(0);
    const ScoreGrid& grid = edits_.Grid();
    for (int p = 0; p < grid.BarLength(); ++p) {
        const ScoreGrid::Position& position = grid.At(p);
        if (grid.IsRestAt(p)) {
            // A silence is written with the rests that fill the bar's beats.
            for (const RestSymbol& rest : WriteRest(p, grid.LengthAt(p), grid.BarLength(), shape_.beat))
                staff_->AddStaffNote(0, CLongStaffPicture::kRestPitch, rest.start * ScoreGrid::kSixteenthTicks, 0,
                                     rest.type, 0);
            continue;
        }
        // The note value drawn comes from the chord's length, counted over its holds.
        const int type = StaffNoteType(grid.LengthAt(p));
        for (int i = 0; i < position.count; ++i) {
            const int entry = position.entries[static_cast<std::size_t>(i)];
            // A hold position reaches this loop too; its only entry is kHeld, so it draws nothing.
            if (entry == ScoreGrid::kHeld) break;
            staff_->AddStaffNote(0, entry, p * ScoreGrid::kSixteenthTicks, 0, type, 0);
        }
    }
    staff_->Repaint();
}

COffScreenPicture* CAnalyzeDlg::NewButtonHost()
{
    // The dialog is the picture's Qt parent, so the picture is deleted along with the dialog.
    return new COffScreenPicture(this);
}

void CAnalyzeDlg::OnPicturePress(std::uint32_t frame)
{
    // Presses are passed on only while a picture set is attached.
    if (pictures_ != nullptr) PressSelection(*pictures_, kPictureSlot, stretch_.selection, tuneLoaded_(), frame);
}

void CAnalyzeDlg::OnPictureRelease(std::uint32_t frame)
{
    if (pictures_ != nullptr) ReleaseSelection(*pictures_, kPictureSlot, stretch_.selection, tuneLoaded_(), frame);
}

void CAnalyzeDlg::PrepareForStretch(const ScoreGrid* kept, BarShape shape)
{
    shape_ = shape;
    // A kept bar is copied and then cut to the new length, while a new bar starts empty. Either
    // way, the cursor returns to the first position.
    ScoreGrid grid = kept != nullptr ? *kept : ScoreGrid{};
    grid.SetBarLength(shape.sixteenths);
    grid.SetCursor(0);
    // A whole bar of rest from its first position always fits.
    if (kept == nullptr) (void)grid.Write(ScoreGrid::kRest, grid.BarLength());
    edits_.Start(grid);
    RefreshStaff();
    HighlightCursor();
}

}  // namespace harkwell
