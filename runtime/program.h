#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <typeindex>
#include <vector>

#include "runtime/scheduler.h"

namespace rt {

class Driver;
class Form;

// The running program: its driver, its scheduler, its window instances and its random source.
// Exactly one exists at a time; each test makes its own.
class Program {
 public:
  explicit Program(Driver& driver);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  static Program& current();
  static bool exists();

  Driver& driver() { return driver_; }
  Scheduler& scheduler() { return scheduler_; }

  // The one instance of a window class, created and loaded on first use.
  template <class F>
  F& form() {
    if (Form* existing = find(typeid(F))) return static_cast<F&>(*existing);
    auto created = std::make_unique<F>();
    F& f = *created;
    adopt(typeid(F), std::move(created));
    f.Form_Load();
    return f;
  }
  template <class F>
  bool hasForm() const {
    return find(typeid(F)) != nullptr;
  }

  // Uniform on [0, 1): the same sequence on every run, never reseeded.
  float rnd();
  // Values rnd returns first, before its own sequence goes on; for tests.
  void scriptRandom(std::vector<float> values) { scripted_.insert(scripted_.end(), values.begin(), values.end()); }

 private:
  Form* find(std::type_index) const;
  void adopt(std::type_index, std::unique_ptr<Form>);

  Driver& driver_;
  Scheduler scheduler_;
  struct Entry {
    std::type_index type;
    std::unique_ptr<Form> form;
  };
  std::vector<Entry> forms_;
  uint32_t rndState_ = 327680;
  std::deque<float> scripted_;
};

template <class F>
F& instance() {
  return Program::current().form<F>();
}

}  // namespace rt
