// Runs part of the calculator in this process and keeps what it wrote to stdout.
#pragma once

#include <functional>
#include <string>

std::string captureStdout(const std::function<void()>& work);
