#pragma once
// Titles of the banks with files, every party filled: shared by the collection-file tests and the
// remittance benchmark (so it needs no test framework).
#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "platform/core/datetime.h"

namespace cnabtest {

using namespace korvel;

// A title of the given bank with every party filled.
inline void PreencherTitulo(TbeTitulo& t, const QString& banco, int n)
{
    TbeCedente& c = t.Cedente;
    c.ContaBancaria->Banco.SetCodigo(banco);
    c.TipoInscricao = tiPessoaJuridica;
    c.NumeroCPFCGC = "12345678000190";
    c.Nome = "Frigorífico Boa Carne Ltda";
    c.CodigoCedente = "123456";
    c.DigitoCodigoCedente = "7";
    c.ContaBancaria->CodigoAgencia = "0057";
    c.ContaBancaria->DigitoAgencia = "5";
    c.ContaBancaria->NumeroConta = "12345";
    c.ContaBancaria->DigitoConta = "8";
    t.SeuNumero = QStringLiteral("NF%1").arg(1000 + n);
    t.NossoNumero = QString::number(2000 + n);
    t.Remessa->NumeroDocumento = QStringLiteral("DOC%1").arg(n);
    t.Carteira = banco == "104" ? "14" : "109";
    t.EspecieDocumento = edDuplicataMercantil;
    t.Remessa->AceiteDocumento = n % 2 ? adSim : adNao;
    t.Remessa->DataDocumento = EncodeDate(2025, 3, 1);
    t.DataVencimento = EncodeDate(2025, 3, 10) + n;
    t.ValorDocumento = 1234.56 + n;
    TbePessoa& s = t.Sacado;
    s.TipoInscricao = tiPessoaFisica;
    s.NumeroCPFCGC = "12345678909";
    s.Nome = QStringLiteral("José da Conceição %1").arg(n);
    s.Endereco->Rua = "Rua das Flores";
    s.Endereco->Numero = "120";
    s.Endereco->Complemento = "Sala 3";
    s.Endereco->Bairro = "Centro";
    s.Endereco->CEP = "88015";
    s.Endereco->Cidade = "Florianópolis";
    s.Endereco->Estado = "SC";
}

} // namespace cnabtest
