// The eyebrow panel: its tab, the Auto removal of the photo's own brows and the template points it
// keeps (BrowOptions, as the brow renderer reads and writes them).
#pragma once
#include "kalyra/renderer/BrowLayers.h"

class CChildDlgMeiMao : public BrowOptions {};
