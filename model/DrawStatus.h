// Process-wide drawing state that every graphic class reads.
#pragma once

namespace pellum {

// 1 while a resize is being tracked (graphics then draw a reduced form), else 0.
extern int DrawStatus;
// Size of a selection knob in points at zoom 1; odd, 5 to 19.
extern float KNOB_WIDTH;
extern float KNOB_HEIGHT;

// Sets DrawStatus for the lifetime of the object, then puts back the earlier value.
class ScopedDrawStatus {
public:
    explicit ScopedDrawStatus(int status) : saved_(DrawStatus) { DrawStatus = status; }
    ~ScopedDrawStatus() { DrawStatus = saved_; }
    ScopedDrawStatus(const ScopedDrawStatus&) = delete;
    ScopedDrawStatus& operator=(const ScopedDrawStatus&) = delete;

private:
    int saved_;
};

}  // namespace pellum
