#pragma once
// The manager form on its MDF-e view for chosen demo MDF-e (key list 16), without being shown, and
// the manager's consult lines for an MDF-e.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_MDFe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"

namespace korvel::test {

// Demo MDF-e keys: 9701 and 9702 of company 1, 9703 of company 2.
inline const QString kChave9701 = QStringLiteral("52260147382916000117580010000007011000097011");
inline const QString kChave9702 = QStringLiteral("52260147382916000117580010000007021000097027");
inline const QString kChave9703 = QStringLiteral("52260147382916000206580010000007031000097030");

// A consult line: protocol, key, code, reason, state, e-mail sent, addresses, cancellation date,
// authorisation date, number, series, cancellation protocol, closing date, closing protocol.
inline QByteArray linhaMDFe(const QString& chave, const char* codigo, const char* motivo, const char* situacao, const char* numero,
                            const char* protocolo = "", const char* autorizacao = "", const char* cancelamento = "",
                            const char* encerramento = "", const char* protocoloEncerramento = "")
{
    return QStringLiteral("%1|%2|%3|%4|%5|0||%6|%7|%8|1||%9|%10|")
        .arg(QLatin1String(protocolo), chave, QLatin1String(codigo), QString::fromUtf8(motivo), QLatin1String(situacao),
             QLatin1String(cancelamento), QLatin1String(autorizacao), QLatin1String(numero), QLatin1String(encerramento),
             QLatin1String(protocoloEncerramento))
        .toUtf8();
}

template <class Base>
class MDFeFixtureOn : public Base {
protected:
    // The MDF-e view of the given MDF-e, every row ticked, the manager's settings loaded.
    edoc::TF_eDoc* preparaMDFe(const QList<int>& ids)
    {
        U_Rotinas_BD::LimpaClausulaIn(16);
        for (int id : ids)
            U_Rotinas_BD::InsereClausulaIn(16, Variant(double(id)));
        this->form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        edoc::TF_eDoc* f = this->form;
        for (ui::TTabSheet* t : {f->TabSheetNFe, f->TabSheetCTe, f->TabSheetViagem, f->TabSheetRomaneio, f->TabSheetDFe})
            t->SetTabVisible(false);
        this->form->TabSheetMDFe->SetTabVisible(true);
        this->form->PageControl1->SetActivePage(this->form->TabSheetMDFe);
        this->form->Q_MDFe->Close();
        this->form->Q_MDFe->Open();
        this->form->setarParametrosEDoc(Variant());
        this->form->visaoMDFe->carregarModosMDFe();
        // The environment as the service status names it, whose first letter the technical notes read.
        this->form->visaoMDFe->interpretarStatusMDFe(QString::fromUtf8(statusReply("Homologação", "Normal", "-", "107 - Serviço em Operação")));
        return this->form;
    }
    // Ticks (or unticks) an MDF-e's row, as the clerk's click posts it.
    void marca(int id, int sel)
    {
        ASSERT_TRUE(this->form->Q_MDFe->Locate(QStringLiteral("ID_MDFE"), Variant(double(id)))) << id;
        this->form->Q_MDFe->Edit();
        this->form->Q_MDFe->FieldByName(QStringLiteral("SEL"))->SetAsInteger(sel);
        this->form->Q_MDFe->Post();
    }
    QString mdfe(int id, const char* coluna)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM KORVEL_FIS.MDFE WHERE ID_MDFE = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QStringList caminhos() const
    {
        QStringList c;
        for (const auto& p : this->manager.Requests())
            c << p.method + QLatin1Char(' ') + p.path;
        return c;
    }
};

class MDFeFixture : public MDFeFixtureOn<ManagerFixture> {};

} // namespace korvel::test
