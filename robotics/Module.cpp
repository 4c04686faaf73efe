#include "Module.h"

namespace velto::robo {
namespace {

Module* gModule = new Module;  // never freed: threads left behind may still read it

}  // namespace

Module& M() { return *gModule; }

void ResetModuleForTesting() {
  // A fresh state; the old one stays allocated for any thread still ending.
  gModule = new Module;
}

}  // namespace velto::robo
