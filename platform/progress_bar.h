#pragma once
// A QProgressBar as a progress indicator. Driven on the UI thread only.

#include <QPointer>
#include <QProgressBar>

#include "platform/progress.h"

class TProgressBarIndicator final : public IProgressIndicator {
  public:
    explicit TProgressBarIndicator(QProgressBar* bar) : bar_(bar) {}

    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetStep(int value) override { step_ = value; }
    void SetPosition(int value) override;
    int Position() const override { return bar_ ? bar_->value() : 0; }
    // Moves the position on by the step; past the maximum it starts again from the minimum.
    void StepIt() override;

  private:
    QPointer<QProgressBar> bar_;  // the bar may go before the indicator
    int step_ = 1;
};
