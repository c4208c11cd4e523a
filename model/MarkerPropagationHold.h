// While one is held, a page-number marker that moves or resizes keeps the change to itself:
// grouping, ungrouping and paste placement shift graphics without the user editing them.
#pragma once

namespace pellum {

class MarkerPropagationHold {
public:
    MarkerPropagationHold() { ++depth(); }
    ~MarkerPropagationHold() { --depth(); }
    MarkerPropagationHold(const MarkerPropagationHold&) = delete;
    MarkerPropagationHold& operator=(const MarkerPropagationHold&) = delete;
    static bool held() { return depth() > 0; }

private:
    static int& depth() {
        static int d = 0;
        return d;
    }
};

}  // namespace pellum
