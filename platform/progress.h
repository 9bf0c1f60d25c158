#pragma once
// A progress indicator as the workers drive it: minimum, maximum, step, position, step-it.
// The window's progress bars stand behind it (progress_bar.h).

class IProgressIndicator {
  public:
    virtual ~IProgressIndicator() = default;
    virtual void SetMin(int value) = 0;
    virtual void SetMax(int value) = 0;
    virtual void SetStep(int value) = 0;
    virtual void SetPosition(int value) = 0;
    virtual int Position() const = 0;
    virtual void StepIt() = 0;
};
