#pragma once
// Placing the printables of the invoice reports: fixed boxes in the reports' Arial, labels with
// their caption and data texts bound to a field.
#include "platform/report/report.h"

namespace korvel::printing {

template <class P>
P* ItemRelatorio(report::TQRBand* band, const char* name, int left, int top, int width, int points = 9,
                 report::TAlignment align = report::taLeftJustify, bool bold = false)
{
    P* p = band->Add<P>();
    p->Name = QLatin1String(name);
    p->Left = left;
    p->Top = top;
    p->Width = width;
    p->Height = points * 2;
    p->AutoSize = false;
    p->Alignment = align;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setBold(bold);
    p->Font = f;
    return p;
}

inline report::TQRLabel* RotuloRelatorio(report::TQRBand* band, const char* name, const QString& caption, int left, int top, int width,
                                         int points = 9, report::TAlignment align = report::taLeftJustify)
{
    auto* l = ItemRelatorio<report::TQRLabel>(band, name, left, top, width, points, align, true);
    l->Caption = caption;
    return l;
}

// A 9-point bold label without a name, as the invoice reports' captions are.
inline report::TQRLabel* RotuloSemNome(report::TQRBand* band, const QString& caption, int left, int top, int width,
                                       report::TAlignment align = report::taLeftJustify)
{
    return RotuloRelatorio(band, "", caption, left, top, width, 9, align);
}

inline report::TQRDBText* CampoRelatorio(report::TQRBand* band, TDataSet* ds, const char* field, int left, int top, int width,
                                         int points = 9, report::TAlignment align = report::taLeftJustify, const char* mask = "")
{
    auto* t = ItemRelatorio<report::TQRDBText>(band, field, left, top, width, points, align);
    t->DataSet = ds;
    t->DataField = QLatin1String(field);
    t->Mask = QLatin1String(mask);
    return t;
}

} // namespace korvel::printing
