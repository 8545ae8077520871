#include "invoices/U_Nota_Entrada_Novo_Apoio.h"

#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace korvel::invoices::apoio {

QString FormataCpfCnpj(const QString& digitos)
{
    const QString d = digitos.trimmed();
    for (QChar c : d)
        if (!c.isDigit())
            return digitos;
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return digitos;
}


TQuery* novaConsulta(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

void criaColunas(ui::TcxGridTableView* view, const QString& prefixo, const Coluna* colunas, int quantidade)
{
    for (int i = 0; i < quantidade; ++i) {
        const Coluna& c = colunas[i];
        const QString campo = QString::fromLatin1(c.campo);
        ui::TcxGridColumn* col = view->CreateColumn(prefixo + campo);
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetFieldName(campo);
        col->SetWidth(c.largura);
        col->SetVisible(c.visivel);
        col->SetPosition(c.banda, i);
    }
}

void executaAvulso(TQuery* comando, TQuery* aberta)
{
    TDatabase* antes = aberta ? aberta->Database() : nullptr;
    const bool emTransacao = antes && antes->InTransaction();
    comando->ExecSQL();
    TDatabase* db = comando->Database();
    if (db && db->InTransaction() && !emTransacao)
        db->Commit();
}

void corDoTexto(QWidget* controle, const QColor& cor)
{
    QPalette p = controle->palette();
    p.setColor(QPalette::WindowText, cor);
    controle->setPalette(p);
}

} // namespace korvel::invoices::apoio
