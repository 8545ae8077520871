#pragma once
// The small pieces the conference reports of issued documents are drawn with on our banded
// report engine: captions, data fields, boxes and boxed fields in the DANFE's fonts.
#include "platform/report/report.h"

#include <QFont>

#include <cstddef>

namespace korvel::edoc::bandas {

using namespace korvel::report;

inline QFont fonte(int pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

inline TQRLabel* rotulo(TQRBand* banda, const QString& texto, int x, int y, int largura, int pontos = 6, bool negrito = false)
{
    auto* l = banda->Add<TQRLabel>();
    l->Caption = texto;
    l->Left = x;
    l->Top = y;
    l->Width = largura;
    l->Height = pontos * 2 + 3;
    l->AutoSize = false;
    l->Font = fonte(pontos, negrito);
    return l;
}

inline TQRDBText* dado(TQRBand* banda, TDataSet* ds, const char* coluna, int x, int y, int largura, int pontos = 8,
                TAlignment alinhamento = taLeftJustify, const char* mascara = "")
{
    auto* t = banda->Add<TQRDBText>();
    t->Name = QString::fromLatin1(coluna);
    t->DataSet = ds;
    t->DataField = QString::fromLatin1(coluna);
    t->Mask = QString::fromLatin1(mascara);
    t->Left = x;
    t->Top = y;
    t->Width = largura;
    t->Height = pontos * 2 + 3;
    t->AutoSize = false;
    t->Alignment = alinhamento;
    t->Font = fonte(pontos);
    return t;
}

// One column of a grid of data: its bold title in the header band, its field in the detail band.
struct Coluna {
    const char* titulo;
    const char* campo;
    int x, largura;
    TAlignment alinhamento;
    const char* mascara;
};

// The grid's columns laid out: titles at yTitulo of `titulos`, fields at yDado of `linhas`.
template <std::size_t N>
void colunas(TQRBand* titulos, int yTitulo, int pontosTitulo, TQRBand* linhas, TDataSet* ds, int yDado, int pontosDado,
             const Coluna (&lista)[N])
{
    for (const Coluna& c : lista) {
        rotulo(titulos, QString::fromUtf8(c.titulo), c.x, yTitulo, c.largura, pontosTitulo, true)->Alignment = c.alinhamento;
        dado(linhas, ds, c.campo, c.x, yDado, c.largura, pontosDado, c.alinhamento, c.mascara);
    }
}

inline void caixa(TQRBand* banda, int x, int y, int largura, int altura)
{
    auto* s = banda->Add<TQRShape>();
    s->Shape = qrsRectangle;
    s->Left = x;
    s->Top = y;
    s->Width = largura;
    s->Height = altura;
}

// A boxed field: its caption small at the top, the value below.
inline void campoCaixa(TQRBand* banda, TDataSet* ds, const QString& titulo, const char* coluna, int x, int y, int largura,
                TAlignment alinhamento = taLeftJustify, const char* mascara = "")
{
    caixa(banda, x, y, largura, 30);
    rotulo(banda, titulo, x + 3, y + 1, largura - 6);
    dado(banda, ds, coluna, x + 3, y + 12, largura - 6, 8, alinhamento, mascara);
}

inline constexpr const char* kMoeda = "#,##0.00";

} // namespace korvel::edoc::bandas
