/*
 * Forwards each indicator call to the bar; once the bar is destroyed every call does nothing.
 */
#include "platform/progress_bar.h"

void TProgressBarIndicator::SetMin(int value) {
    if (bar_)
        bar_->setMinimum(value);
}

void TProgressBarIndicator::SetMax(int value) {
    if (bar_)
        bar_->setMaximum(value);
}

void TProgressBarIndicator::SetPosition(int value) {
    if (bar_)
        bar_->setValue(value);
}

void TProgressBarIndicator::StepIt() {
    if (!bar_)
        return;
    // Example: minimum 0, maximum 100, step 30, value 90 gives 120, wrapped to 0 + 20 = 20.
    int next = bar_->value() + step_;
    if (next > bar_->maximum())
        next = bar_->minimum() + (next - bar_->maximum());
    bar_->setValue(next);
}
