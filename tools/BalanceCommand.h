#pragma once
#include <string>
#include <vector>

// `driftrails-tool balance`: plays many autopiloted races headless, one child process per race (every
// race starts from its own save and seed, so the table does not depend on how many run at once), and
// writes a per-track table (terminal and CSV) and a chart; `--campaign N` follows one player from a
// fresh save through N races instead.
int BalanceCommand(const std::vector<std::string>& args);
