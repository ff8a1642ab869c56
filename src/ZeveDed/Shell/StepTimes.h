// Labels and times of the start-up steps, printed at the end of the run.
#pragma once

#include <string>
#include <utility>
#include <vector>

class StepTimes {
public:
    void Begin();
    void End(const char* label);
    const std::vector<std::pair<std::string, double>>& Steps() const { return m_steps; }

private:
    std::vector<double> m_starts;
    std::vector<std::pair<std::string, double>> m_steps;
};
StepTimes& GetStepTimes();
