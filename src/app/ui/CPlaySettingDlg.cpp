/*
 * Builds the Play Setting dialog from a copy of the listening settings and writes them back only
 * in Set. The speed list and the fine spin box mirror each other through two slots, each of which
 * blocks the other's signals while it updates it, while speed_ keeps the exact speed the user last
 * chose. The tuning estimate is asked only when the Estimate button is pressed, and the result
 * either fills the tuning control or explains in the label why it was not used. The set button is
 * a bitmap button in a CButtonFamily, hosted by an off-screen picture widget and removed in the
 * destructor.
 */
#include "app/ui/CPlaySettingDlg.h"

#include "app/ListeningSteps.h"
#include "app/PlaySpeeds.h"
#include "audio/ListeningChecks.h"
#include "widgets/ui/CButtonFamily.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <algorithm>

namespace harkwell {

namespace {

// Place and size of the set button inside its host widget; Width and Height also give the host its
// fixed size.
constexpr PictureRect kSetPlace{10, 100, 98, 127};

}  // namespace

CPlaySettingDlg::CPlaySettingDlg(QWidget* parent, ListeningSettings& listening, TuningEstimate estimate)
    : QDialog(parent), listening_(listening), estimateHook_(std::move(estimate)), speed_(listening.speed),
      speeds_(new QComboBox(this)), fineSpeed_(new QDoubleSpinBox(this)), loop_(new QCheckBox(tr("Loop"), this)),
      gaps_(new QComboBox(this)), engines_(new QComboBox(this)), semitones_(new QSpinBox(this)),
      cents_(new QSpinBox(this)), tuning_(new QDoubleSpinBox(this)), estimate_(new QPushButton(tr("Estimate"), this)),
      estimateResult_(new QLabel(this)), buttons_(std::make_unique<CButtonFamily>(ButtonFamilyKind::D))
{
    setWindowTitle(tr("Play Setting"));

    for (const PlaySpeed& speed : kPlaySpeeds)
        speeds_->addItem(QString::fromUtf8(speed.text.data(), static_cast<qsizetype>(speed.text.size())));
    // A speed that is none of the list's leaves it without a choice.
    speeds_->setCurrentIndex(PlaySpeedIndex(speed_));
    fineSpeed_->setRange(ListeningSettings::kMinSpeed, ListeningSettings::kMaxSpeed);
    fineSpeed_->setSingleStep(ListeningSettings::kSpeedStep);
    fineSpeed_->setDecimals(2);
    // The fine control shows speed_ snapped by SpeedOnGrid, but speed_ itself keeps the unrounded
    // value until a control changes it.
    fineSpeed_->setValue(SpeedOnGrid(speed_));
    fineSpeed_->setToolTip(tr("[ and ] change the speed by 0.05"));
    connect(speeds_, &QComboBox::currentIndexChanged, this, &CPlaySettingDlg::OnSpeedChosen);
    connect(fineSpeed_, &QDoubleSpinBox::valueChanged, this, &CPlaySettingDlg::OnFineSpeed);

    loop_->setChecked(listening.loop);
    loop_->setToolTip(tr("L turns the loop on or off"));
    gaps_->addItem(tr("No gap"), 0.0);
    gaps_->addItem(tr("0.5 s"), 0.5);
    gaps_->addItem(tr("1 s"), 1.0);
    gaps_->addItem(tr("2 s"), 2.0);
    // findData gives -1 for a gap not in the list, so an unlisted value such as 1.5 s falls back
    // to the first item, No gap.
    gaps_->setCurrentIndex(std::max(0, gaps_->findData(listening.loopGapSeconds)));

    engines_->addItem(tr("Fine"), static_cast<int>(StretchEngine::Fine));
    engines_->addItem(tr("Splice"), static_cast<int>(StretchEngine::Splice));
    // Any engine other than Splice is shown as Fine.
    engines_->setCurrentIndex(listening.engine == StretchEngine::Splice ? 1 : 0);

    semitones_->setRange(-ListeningSettings::kMaxSemitones, ListeningSettings::kMaxSemitones);
    semitones_->setValue(listening.transposeSemitones);
    semitones_->setSuffix(tr(" semitones"));
    semitones_->setToolTip(tr("Shift+[ and Shift+] change the transpose by a semitone"));
    cents_->setRange(-ListeningSettings::kMaxCents, ListeningSettings::kMaxCents);
    cents_->setValue(listening.transposeCents);
    cents_->setSuffix(tr(" cents"));

    tuning_->setRange(ListeningSettings::kMinA4Hz, ListeningSettings::kMaxA4Hz);
    tuning_->setDecimals(1);
    tuning_->setSingleStep(0.5);
    tuning_->setSuffix(tr(" Hz"));
    // A stored A4 that IsTuning rejects is shown as 440 Hz, and Set then writes that value back.
    tuning_->setValue(listening::IsTuning(listening.tuningA4Hz) ? listening.tuningA4Hz : 440.0);
    estimate_->setToolTip(tr("Estimates the recording's A4 from the tune"));
    connect(estimate_, &QPushButton::clicked, this, &CPlaySettingDlg::EstimateTuning);
    estimateResult_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(tr("Speed"), speeds_);
    form->addRow(tr("Fine speed"), fineSpeed_);
    auto* loopRow = new QHBoxLayout;
    loopRow->addWidget(loop_);
    loopRow->addWidget(new QLabel(tr("Gap between repeats"), this));
    loopRow->addWidget(gaps_);
    loopRow->addStretch();
    form->addRow(tr("Repeat"), loopRow);
    form->addRow(tr("Engine"), engines_);
    auto* transposeRow = new QHBoxLayout;
    transposeRow->addWidget(semitones_);
    transposeRow->addWidget(cents_);
    form->addRow(tr("Transpose"), transposeRow);
    auto* tuningRow = new QHBoxLayout;
    tuningRow->addWidget(tuning_);
    tuningRow->addWidget(estimate_);
    form->addRow(tr("Recording's A4"), tuningRow);

    auto* setHost = new COffScreenPicture(this);
    // Only tag 0 calls Set; any other tag is ignored.
    buttons_->CreateFirstButton([this](std::uint32_t tag) { if (tag == 0) Set(); }, nullptr, setHost, kSetPlace,
                                tr("    設定"), kReleasedButtonBitmap, kPressedButtonBitmap, 0);
    // The button keeps the size of its bitmaps; the layout only places it.
    setHost->setFixedSize(kSetPlace.Width(), kSetPlace.Height());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(estimateResult_);
    layout->addWidget(setHost, 0, Qt::AlignLeft);
    // The dialog takes the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CPlaySettingDlg::~CPlaySettingDlg()
{
    // The buttons are torn down in the destructor body, before QDialog's base destructor deletes
    // the host widget and the other child widgets.
    buttons_->DestroyAll();
}

void CPlaySettingDlg::OnSpeedChosen(int index)
{
    // Index -1 means the list has no choice, and speed_ is left as it is.
    if (index < 0) return;
    speed_ = kPlaySpeeds[static_cast<std::size_t>(index)].factor;
    // Without the blocker, OnFineSpeed would run and replace speed_ with its grid value.
    const QSignalBlocker quiet(fineSpeed_);
    fineSpeed_->setValue(speed_);
}

void CPlaySettingDlg::OnFineSpeed(double speed)
{
    // A typed value is snapped, and the list follows, or shows no choice when the speed is not one
    // of its entries; the blocker keeps OnSpeedChosen from overwriting speed_.
    speed_ = SpeedOnGrid(speed);
    const QSignalBlocker quiet(speeds_);
    speeds_->setCurrentIndex(PlaySpeedIndex(speed_));
}

void CPlaySettingDlg::EstimateTuning()
{
    // An empty hook counts as no estimate, as do a NaN or an infinite result.
    const std::optional<double> hz = estimateHook_ ? estimateHook_() : std::nullopt;
    if (!hz || !std::isfinite(*hz)) {
        estimateResult_->setText(tr("No tuning could be estimated; the tuning is kept."));
        return;
    }
    // A finite estimate that IsTuning rejects leaves the control unchanged and is shown to one
    // decimal, so 400.04 appears as 400.0.
    if (!listening::IsTuning(*hz)) {
        estimateResult_->setText(tr("The estimate, %1 Hz, lies outside 415–466 Hz; the tuning is kept.")
                                     .arg(*hz, 0, 'f', 1));
        return;
    }
    tuning_->setValue(*hz);
    estimateResult_->setText(tr("Estimated A4: %1 Hz").arg(*hz, 0, 'f', 1));
}

void CPlaySettingDlg::Set()
{
    // speed_ is written rather than the fine control's value, so an older speed the controls
    // cannot show survives when the user changed neither speed control.
    listening_.speed = speed_;
    listening_.loop = loop_->isChecked();
    listening_.loopGapSeconds = gaps_->currentData().toDouble();
    // The engine is read back from the item data stored when the list was filled, not from its
    // position.
    listening_.engine = static_cast<StretchEngine>(engines_->currentData().toInt());
    listening_.transposeSemitones = semitones_->value();
    listening_.transposeCents = cents_->value();
    listening_.tuningA4Hz = tuning_->value();
    accept();
}

}  // namespace harkwell
