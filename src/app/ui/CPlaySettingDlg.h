#pragma once

#include "audio/ListeningSettings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace harkwell {

class CButtonFamily;

// How the tune is heard: the speed (the five speeds of the list, or any step
// of 0.05 from 0.25 to 2.00 on the fine control; the two follow each other),
// the loop and the gap between its repeats, the stretch engine, the
// transpose and the recording's A4. "    設定" takes what the controls show
// and closes; any other close changes nothing.
class CPlaySettingDlg : public QDialog {
    Q_OBJECT

public:
    // The recording's A4 in Hz as the analysis estimates it, or none.
    using TuningEstimate = std::function<std::optional<double>()>;

    CPlaySettingDlg(QWidget* parent, ListeningSettings& listening, TuningEstimate estimate = {});
    ~CPlaySettingDlg() override;

    QComboBox* SpeedList() { return speeds_; }
    QDoubleSpinBox* FineSpeed() { return fineSpeed_; }
    QCheckBox* LoopBox() { return loop_; }
    QComboBox* GapList() { return gaps_; }
    QComboBox* EngineList() { return engines_; }
    QSpinBox* Semitones() { return semitones_; }
    QSpinBox* Cents() { return cents_; }
    QDoubleSpinBox* Tuning() { return tuning_; }
    QPushButton* EstimateButton() { return estimate_; }
    QLabel* EstimateResult() { return estimateResult_; }

    // The one button, "    設定": takes what the controls show and closes.
    void Set();
    // Asks the estimate and shows it in the tuning control, or says why not.
    void EstimateTuning();

private:
    void OnSpeedChosen(int index);
    void OnFineSpeed(double speed);

    ListeningSettings& listening_;
    TuningEstimate estimateHook_;
    // The speed as the user left it: one the controls cannot show exactly
    // (from an older settings file) is kept until the user picks another.
    double speed_;
    QComboBox* speeds_;
    QDoubleSpinBox* fineSpeed_;
    QCheckBox* loop_;
    QComboBox* gaps_;
    QComboBox* engines_;
    QSpinBox* semitones_;
    QSpinBox* cents_;
    QDoubleSpinBox* tuning_;
    QPushButton* estimate_;
    QLabel* estimateResult_;
    std::unique_ptr<CButtonFamily> buttons_;
};

}  // namespace harkwell
