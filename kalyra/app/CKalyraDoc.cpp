/*
 * Supplies the runtime class from which the document template creates its document.
 */
#include "kalyra/app/CKalyraDoc.h"

IMPLEMENT_DYNCREATE(CKalyraDoc, CDocument)
