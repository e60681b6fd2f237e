// The document of the single-document template. The photo and its makeup live in the view.
#pragma once
#include "platform/mfc/Frame.h"

class CKalyraDoc : public CDocument {
  DECLARE_DYNCREATE(CKalyraDoc)
};
