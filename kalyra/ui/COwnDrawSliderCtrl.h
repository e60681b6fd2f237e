// The skinned slider as the renderer reads it: its current position.
#pragma once

class COwnDrawSliderCtrl {
 public:
  int GetPos() const { return pos_; }
  void SetPos(int pos) { pos_ = pos; }

 private:
  int pos_ = 0;
};
