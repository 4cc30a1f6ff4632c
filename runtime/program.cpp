#include "runtime/program.h"

#include <cassert>

#include "runtime/driver.h"
#include "runtime/form.h"

namespace rt {

namespace {
Program* currentProgram = nullptr;
}

Program::Program(Driver& driver) : driver_(driver), scheduler_([&driver] { return driver.nowMs(); }) {
  assert(currentProgram == nullptr);
  currentProgram = this;
}

Program::~Program() {
  // Windows go in the reverse order of their creation, before the scheduler their timers belong to.
  while (!forms_.empty()) forms_.pop_back();
  currentProgram = nullptr;
}

Program& Program::current() {
  assert(currentProgram != nullptr);
  return *currentProgram;
}

bool Program::exists() { return currentProgram != nullptr; }

Form* Program::find(std::type_index type) const {
  for (const Entry& entry : forms_) {
    if (entry.type == type) return entry.form.get();
  }
  return nullptr;
}

void Program::adopt(std::type_index type, std::unique_ptr<Form> form) { forms_.push_back({type, std::move(form)}); }

float Program::rnd() {
  if (!scripted_.empty()) {
    const float value = scripted_.front();
    scripted_.pop_front();
    return value;
  }
  // A 24-bit linear congruential sequence: every value is exact in single precision and below 1.
  rndState_ = (rndState_ * 1140671485u + 12820163u) & 0xFFFFFFu;
  return static_cast<float>(rndState_) / 16777216.0f;
}

}  // namespace rt
