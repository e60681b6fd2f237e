// A controller host that writes down what a controller asks of the left bar, so a controller is
// tested alone: no frame, no left bar, no history list.
#pragma once
#include <string>
#include <vector>

#include "kalyra/bars/FeatureController.h"

class LoggingControllerHost : public ControllerHost {
 public:
  explicit LoggingControllerHost(FeatureKind shownTab) : tab(shownTab) {}
  FeatureKind CurrentFeatureKind() const override { return tab; }
  void SelectFeatureRecord(int code, double factor) override {
    log.push_back("feature " + std::to_string(code) + " " + std::to_string(factor));
  }
  void SelectRecordByName(CString) override { log.push_back("name"); }
  void RefreshRecordStrength() override { log.push_back("refresh"); }
  void ShowColorBar() override { log.push_back("colour bar"); }
  void ShowColorBarForTemplate() override { log.push_back("template colour bar"); }
  void ShowColorBarForLenses() override { log.push_back("lens colour bar"); }
  void ShowColorBarIfHidden() override { log.push_back("colour bar if hidden"); }
  void ResendPairStrengths(const char* key, bool pairBefore) override {
    log.push_back(std::string("resend ") + key + (pairBefore ? " before" : " after"));
  }
  FeatureKind tab;
  std::vector<std::string> log;
};
