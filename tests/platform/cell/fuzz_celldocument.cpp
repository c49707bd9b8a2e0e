// Feeds arbitrary bytes to the document reader: it must refuse or load, never crash or hang,
// and whatever it loads must compute its formulas and save again. Odd first bytes wrap the input as a well-formed
// compressed body so the body reader itself gets exercised.
#include "CellDocument.h"
#include "CellFormula.h"
#include "CellWorkbook.h"

#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (size > 0 && (data[0] & 1)) {
        const QByteArray body = bytes.mid(1);
        uLongf packed = compressBound(uLong(body.size()));
        QByteArray doc(14 + int(packed), '\0');
        compress2(reinterpret_cast<Bytef *>(doc.data() + 14), &packed,
            reinterpret_cast<const Bytef *>(body.constData()), uLong(body.size()), 1);
        const QByteArray valid = CellDocument::save(CellWorkbook());
        memcpy(doc.data(), valid.constData(), 10);
        qToLittleEndian<quint32>(quint32(body.size()), doc.data() + 10);
        doc.resize(14 + int(packed));
        bytes = doc;
    }
    CellWorkbook book;
    if (CellDocument::load(bytes, &book)) {
        for (CellSheet &sheet : book.sheets)
            CellFormula::recompute(sheet);
        CellDocument::save(book);
    }
    return 0;
}
