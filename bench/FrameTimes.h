// A console reporter that also keeps each benchmark's time per frame, in milliseconds,
// by name, for the summary lines a benchmark prints last.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FrameTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0)
                ms_[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, double>& msPerFrame() const { return ms_; }
    // The time per frame of the named benchmark; 0 when it did not run.
    double msPerFrameOf(const std::string& name) const {
        auto it = ms_.find(name);
        return it == ms_.end() ? 0 : it->second;
    }
    double fpsOf(const std::string& name) const {
        double ms = msPerFrameOf(name);
        return ms > 0 ? 1000.0 / ms : 0.0;
    }

private:
    std::map<std::string, double> ms_;
};
