// The benchmarks' goals and ratios: each from the medians of repetitions of this very run, said warm
// (caches holding the data) or cold, with MISSED beside every goal a median misses.
#pragma once
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Five repetitions of each benchmark, their aggregates shown, unless the command line asks otherwise;
// the repetitions of all benchmarks interleaved at random, so that the load of a busy machine falls
// on each alike.
inline void DefaultRepetitions(int* argc, char*** argv, std::vector<char*>& args) {
    bool given = false;
    for (int i = 1; i < *argc; ++i) given |= std::strncmp((*argv)[i], "--benchmark_repetitions", 23) == 0;
    args.assign(*argv, *argv + *argc);
    if (!given) {
        static char repetitions[] = "--benchmark_repetitions=5";
        static char aggregates[] = "--benchmark_display_aggregates_only=true";
        static char interleaved[] = "--benchmark_enable_random_interleaving=true";
        args.push_back(repetitions);
        args.push_back(aggregates);
        args.push_back(interleaved);
    }
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

// Keeps each benchmark's median CPU time in microseconds (on a busy machine the wall clock also counts
// the time other programs had the core): the median aggregate where there are repetitions, else the
// median of the runs it saw.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Coloured only on a terminal, so that a log or a pipe gets plain text.
    MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const double us = r.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            // The benchmark's own name and arguments, without the run's settings (a fixed count of
            // iterations, say).
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians[name] = us;
            else if (r.run_type == Run::RT_Iteration) runsSeen[name].push_back(us);
        }
    }

    bool Has(const std::string& name) const { return medians.count(name) || runsSeen.count(name); }
    double Micros(const std::string& name) const {
        if (auto m = medians.find(name); m != medians.end()) return m->second;
        std::vector<double> v = runsSeen.at(name);
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }

    // "label (warm): ratio", with the goal and ok or MISSED when it has one. goal > 0: at most that;
    // goal < 0: at least -goal; 0: none.
    void Ratio(const char* label, const char* heat, const char* slow, const char* fast, double goal = 0,
               const char* note = "") const {
        if (!Has(slow) || !Has(fast) || Micros(fast) <= 0) return;
        Line(label, heat, Micros(slow) / Micros(fast), "", goal, note);
    }
    // The same for one median time, in microseconds.
    void Time(const char* label, const char* heat, const char* name, double goal = 0, const char* note = "") const {
        if (Has(name)) Line(label, heat, Micros(name), " us", goal, note);
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::vector<double>> runsSeen;

    static void Line(const char* label, const char* heat, double value, const char* unit, double goal, const char* note) {
        char head[128];
        std::snprintf(head, sizeof head, "%s (%s):", label, heat);
        std::printf("%-62s %8.2f%s", head, value, unit);
        if (goal > 0) std::printf("  (goal <= %g%s) %s", goal, unit, value <= goal ? "ok" : "MISSED");
        if (goal < 0) std::printf("  (goal >= %g%s) %s", -goal, unit, value >= -goal ? "ok" : "MISSED");
        if (*note) std::printf("  %s", note);
        std::printf("\n");
    }
};

}  // namespace bench
