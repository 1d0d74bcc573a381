#include "shell/permissions/rate_limit.h"

namespace quillora::shell {

bool RateLimit::admit(Clock::time_point now) {
  while (!admitted_.empty() && now - admitted_.front() >= period_)
    admitted_.pop_front();
  if (admitted_.size() >= most_) return false;
  admitted_.push_back(now);
  return true;
}

}  // namespace quillora::shell
