#pragma once

#include <functional>

namespace quendry {

// Runs one handler of a control; work cancelled by closing the window ends there.
void RunHandler(const std::function<void()>& handler);

}  // namespace quendry
