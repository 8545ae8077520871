#pragma once
// The manager form as a sales-point application drives it: the demo's butcher shop (company 1,
// till 1) with its coupons, the sales point's own connection "DBXConnection" beside the module's,
// the company's manager a fake service on 127.0.0.1, and a tape the application hands over.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_Cupom.h"

#include "platform/data/database.h"
#include "platform/data/query.h"

#include <QFile>

namespace korvel::test {

// The demo's coupons.
constexpr double kCupomAnonimo = 1001;     // NFC-e 4101, cash, Visa and Alelo, the sale's discount
constexpr double kCupomCpf = 1002;         // NFC-e 4102, an app sale to a consumer with CPF and e-mail
constexpr double kCupomNFe = 1003;         // NF-e 731 of a coupon, a steakhouse with CNPJ
constexpr double kCupomProcessando = 1004; // NFC-e 4104 left in processing
constexpr double kCupomAutorizado = 1005;  // NFC-e 4105, authorised
inline const QString kChaveProcessando = QStringLiteral("52260147382916000117650010000041041410400040");

class CupomFixture : public ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = '%1', EDOC_GRUPO = 'acougue',"
                           " EDOC_USUARIO = 'pdv', EDOC_SENHA = '%2' WHERE CODIGO_EMPRESA = 1")
                .arg(manager.Port())
                .arg(kSenha));
        pdv = std::make_unique<TDatabase>(nullptr);
        pdv->SetDatabaseName(QStringLiteral("DBXConnection"));
        pdv->OpenBeside(*TDatabase::FindDatabase(QStringLiteral("Data_Base")));
        // The sales point's session keeps the demo's server day too.
        pdv->EngineSession()->setSysdate(freshOptions.sysdate);
        fita = new ui::TRichEdit(nullptr);
        fita->resize(640, 420);
    }
    void TearDown() override
    {
        delete fita;
        fita = nullptr;
        if (form)
            form->Free();
        form = nullptr;
        if (pdv)
            pdv->Close();
        pdv.reset();
        ManagerFixture::TearDown();
    }
    // The form as the sales point prepares it: its company and till, the environment known.
    edoc::TF_eDoc* preparaPDV(edoc::TOrigemEnvio_Log origem = edoc::oePDV)
    {
        form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        form->lblAmbiente->SetCaption(QStringLiteral("Produção"));
        form->visaoCupom->setarParametrosEDocNFCe(1, edoc::tcDBE, 1, origem);
        return form;
    }
    QString cupom(const QString& coluna, double id)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = %2").arg(coluna).arg(qint64(id)));
    }
    static QStringList linhasFixture(const QString& nome)
    {
        QFile f(fixturePath(QStringLiteral("cupom/") + nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        QString t = QString::fromUtf8(f.readAll());
        if (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        return t.split(QLatin1Char('\n'));
    }
    // The tape's lines as shown.
    QStringList linhasFita() const { return fita->toPlainText().split(QLatin1Char('\n')); }

    std::unique_ptr<TDatabase> pdv;
    ui::TRichEdit* fita = nullptr;
};

} // namespace korvel::test
