// The left bar with its history list and colour bar over a view holding the default face, and a
// program folder of the test's own whose language file carries the record texts the foundation
// and eyebrow controllers build names from. The folder's path holds "jpg" and "Meibi", words the
// brow controllers rewrite in material paths: they must stay as they are in the folder part.
#pragma once
#include <vector>

#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/tests/RecordListFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

class ControllerFixture : public RecordListFixture {
 protected:
  void SetUp() override {
    RecordListFixture::SetUp();
    UseProgramFolder(
        "kalyra-jpg-Meibi",
        "KYBarLeftTip00=模板\nKYBarLeftTip08=定妆粉全脸\nKYBarLeftTip09=定妆粉额头\nKYBarLeftTip10=定妆粉内眼角\n"
           "KYBarLeftTip11=定妆粉外眼角\nKYBarLeftTip12=定妆粉眼下\nKYBarLeftTip13=定妆粉脸颊\n"
           "KYBarLeftTip14=定妆粉鼻梁\nKYBarLeftTip15=定妆粉各部位\nKYBarLeftTip16=左\nKYBarLeftTip17=右\n"
           "KYBarLeftTip18=粉底液轻薄\nKYBarLeftTip19=粉底液素颜\nKYBarLeftTip20=粉底液自然\n"
           "KYBarLeftTip21=粉底液水润\nKYBarLeftTip30=左侧眉毛\nKYBarLeftTip31=右侧眉毛\n"
           "KYBarLeftRecTip01=粉底液\nKYBarLeftRecTip02=眉毛\nKYBarLeftFendiRecTip01=鼻梁\n"
           "KYBarLeftFendiRecTip02=脸颊\nKYBarLeftFendiRecTip03=眼下\nKYBarLeftFendiRecTip04=外眼角\n"
           "KYBarLeftFendiRecTip05=内眼角\nKYBarLeftFendiRecTip06=额头\nKYBarLeftFendiRecTip07=全脸\n",
        2000);
    UseDefaultFace(1.0);
    view.workPhoto = MakeBitmap(400, 520, Px{120, 140, 170, 255});
    view.originalPhoto = MakeBitmap(400, 520, Px{120, 140, 170, 255});
  }
  // The visible records' names, newest first.
  std::vector<CString> Names() const {
    std::vector<CString> names;
    for (const MakeupLayer* l : records.history.visibleRecords) names.push_back(l->name);
    return names;
  }
  CString Text(const char* key) const { return own.context.Text(key); }
};
