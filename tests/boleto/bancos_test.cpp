// The rules of the 28 banks. Every row was worked out by hand from the bank's rules (the working is in
// the comment above it): the our-number check digit, the free field, the bar code and the typed line.
// Due dates are 2026-12-16 (factor 1662) unless the row says otherwise; the clock reads 2026-12-16.
#include "boleto_test_support.h"
#include "qstring_print.h"

#include "boleto/beCodigoBarra.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "framework/text/U_Utilitarios_Texto.h"

#include "boleto/beCob399.h"

#include <QRandomGenerator>
#include <set>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace boleto_bancos_test {

using namespace korvel;

struct Data { int y, m, d; };
struct CasoBanco {
    QString banco{}, ag{}, dag{}, posto{}, conta{}, dconta{}, tconta{}, tc{}, nc{}, dc{}, corr{}, agcorr{}, conv{},
        ced{}, dced{}, emp{}, nn{}, cart{}, parcela{}, dataJuliana{};
    int registrada = 1;
    bool ced7 = false;
    Data venc{};
    double valor = 0;
    QString dv{}, campoLivre{}, codigo{}, linha{};
};

const CasoBanco kCasos[] = {
    // DV = M11(9)(NN:17 12345670000000001) = 3
    // free = 000000 + NN:17 + Cart:2 = 0000001234567000000000118
    // factor 2026-12-16 = 1662, amount 150.00 = 0000015000; general DV: 43 digits mod 11 = 8 -> 3
    {.banco = "001", .ag = "3064", .conv = "1234567", .ced = "12345678", .nn = "12345670000000001", .cart = "18", .venc = {2026, 12, 16}, .valor = 150.0, .dv = "3", .campoLivre = "0000001234567000000000118", .codigo = "00193166200000150000000001234567000000000118", .linha = "00190.00009 01234.567004 00000.001180 3 16620000015000"},
    // DV = M11(9)(NN:11 12345678901) = 0
    // free = NN:11 + Ag:4 + Ced:8 + Cart:2 = 1234567890130641234567818
    // factor 2024-05-10 = 9712, amount 99.90 = 0000009990; general DV: 43 digits mod 11 = 8 -> 3
    {.banco = "001", .ag = "3064", .conv = "123456", .ced = "12345678", .nn = "12345678901", .cart = "18", .venc = {2024, 5, 10}, .valor = 99.9, .dv = "0", .campoLivre = "1234567890130641234567818", .codigo = "00193971200000099901234567890130641234567818", .linha = "00191.23454 67890.130643 12345.678184 3 97120000009990"},
    // Eight-digit agreement 87654321 + sequence 000000123: the seventeen-digit layout, as for seven digits.
    // DV = M11(9)(87654321000000123): 8*2+7*9+6*8+5*7+4*6+3*5+2*4+1*3 + 1*4+2*3+3*2 = 228, r = 8 -> 3
    //   (over its last eleven digits alone the digit would be 6)
    // free = 000000 + NN:17 + Cart:2 = 0000008765432100000012317
    // factor 2026-12-16 = 1662, amount 250.00 = 0000025000; general DV: sum 448, r = 8 -> 3
    // typed line: M10(001900000) = 9, M10(0876543210) = 2, M10(0000012317) = 4
    {.banco = "001", .ag = "3064", .conv = "87654321", .ced = "12345678", .nn = "87654321000000123", .cart = "17", .venc = {2026, 12, 16}, .valor = 250.0, .dv = "3", .campoLivre = "0000008765432100000012317", .codigo = "00193166200000250000000008765432100000012317", .linha = "00190.00009 08765.432102 00000.123174 3 16620000025000"},
    // Four-digit agreement 1234 + sequence 0000077: the eleven-digit layout.
    // DV = M11(9)(12340000077): 7*2+7*3+4*9+3*2+2*3+1*4 = 87, r = 10 -> 1
    // free = NN:11 + Ag:4 + Ced:8 + Cart:2 = 1234000007730640005432118
    // factor 2026-12-16 = 1662, amount 1000.00 = 0000100000; general DV: sum 564, r = 3 -> 8
    // typed line: M10(001912340) = 5, M10(0000773064) = 1, M10(0005432118) = 7
    {.banco = "001", .ag = "3064", .conv = "1234", .ced = "54321", .nn = "12340000077", .cart = "18", .venc = {2026, 12, 16}, .valor = 1000.0, .dv = "1", .campoLivre = "1234000007730640005432118", .codigo = "00198166200001000001234000007730640005432118", .linha = "00191.23405 00007.730641 00054.321187 8 16620000100000"},
    // DV = M11(9)(NN:7 7654321) = 8
    // free = Ag:4 + Conta:7 + DConta:1 + NN:7 + DV + Cart:2 + 000 = 0016123456787654321821000
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 10 -> 1
    {.banco = "004", .ag = "0016", .conta = "1234567", .dconta = "8", .nn = "7654321", .cart = "21", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "8", .campoLivre = "0016123456787654321821000", .codigo = "00491166200001234560016123456787654321821000", .linha = "00490.01613 23456.787656 43218.210003 1 16620000123456"},
    // DV = M11(9)(NN:8)=5, M11(10)(NN:8+5)=2 -> 52
    // K = NN:8 + Copy(Conta+DConta,1,11):11 + 4 + 021 = 00012345123456789014021
    // d1 = M10(K) = 6
    // M11raw(7)(K+d1) = 4 -> d2 = 7
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 5 -> 6
    {.banco = "021", .ag = "0123", .conta = "1234567890", .dconta = "1", .nn = "00012345", .cart = "11", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "52", .campoLivre = "0001234512345678901402167", .codigo = "02196166200001234560001234512345678901402167", .linha = "02190.00122 34512.345678 89014.021672 6 16620000123456"},
    // DV = 78
    // K = 00000016123456789014021
    // d1 = M10(K) = 9
    // M11raw(7)(K+9) = 1 -> d1 = 0
    // M11raw(7)(K+d1) = 5 -> d2 = 6
    // factor 2026-12-16 = 1662, amount 10.00 = 0000001000; general DV: 43 digits mod 11 = 4 -> 7
    {.banco = "021", .ag = "0123", .conta = "1234567890", .dconta = "1", .nn = "00000016", .cart = "11", .venc = {2026, 12, 16}, .valor = 10.0, .dv = "78", .campoLivre = "0000001612345678901402106", .codigo = "02197166200000010000000001612345678901402106", .linha = "02190.00007 01612.345676 89014.021060 7 16620000001000"},
    // NN12 = NN:12 = 123456789012; DV = M11(9)(NN12) = 3
    // free = 9 + Ced:7 + NN:12 + DV + 0 + Cart:3 = 9123456712345678901230101
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 3 -> 8
    {.banco = "033", .ag = "4042", .ced = "1234567", .nn = "123456789012", .cart = "101", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "3", .campoLivre = "9123456712345678901230101", .codigo = "03398166200001234569123456712345678901230101", .linha = "03399.12347 56712.345679 89012.301019 8 16620000123456"},
    // NN12 = NN:7 = 1234567; DV = 9
    // free = 9 + Ced:7 + 00000 + NN:7 + DV + 0 + Cart:3 = 9123456700000123456790102
    // factor 2026-12-16 = 1662, amount 0.00 = 0000000000; general DV: 43 digits mod 11 = 1 -> 1
    {.banco = "033", .ag = "4042", .ced = "1234567", .nn = "1234567", .cart = "102", .venc = {2026, 12, 16}, .valor = 0.0, .dv = "9", .campoLivre = "9123456700000123456790102", .codigo = "03391166200000000009123456700000123456790102", .linha = "03399.12347 56700.000120 34567.901029 1 16620000000000"},
    // DV = P-map(M11raw(7)(Cart:2+NN:10 = 011234567890) = 3) = 8
    // free = Ced:12 + NN:10 + Cart:2 + 3 = 1234567890121234567890013
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 10 -> 1
    {.banco = "094", .ag = "0001", .ced = "123456789012", .nn = "1234567890", .cart = "01", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "8", .campoLivre = "1234567890121234567890013", .codigo = "09491166200001234561234567890121234567890013", .linha = "09491.23459 67890.121238 45678.900130 1 16620000123456"},
    // N = NN:17 = 14000000012345678; DV = M11(9)(N) = 4
    // C = Ced:6 + DCed:1 = 1234567
    // C + N[3..5] + N[1] + N[6..8] + N[2] + N[9..17] = 123456700010004012345678, + M11(9) = 4
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 3 -> 8
    {.banco = "104", .ag = "1234", .ced = "123456", .dced = "7", .nn = "14000000012345678", .cart = "RG", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "4", .campoLivre = "1234567000100040123456784", .codigo = "10498166200001234561234567000100040123456784", .linha = "10491.23456 67000.100049 01234.567848 8 16620000123456"},
    // N = 24000000000000123; DV = 0
    // C = Ced:7 (seven positions) = 1234567
    // 24 = 123456700020004000000123, + M11(9) = 5
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 5 -> 6
    {.banco = "104", .ag = "1234", .ced = "1234567", .dced = "7", .nn = "24000000000000123", .cart = "SR", .ced7 = true, .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "1234567000200040000001235", .codigo = "10496166200001234561234567000200040000001235", .linha = "10491.23456 67000.200047 00000.012351 6 16620000123456"},
    // DV = M10(Ag:4+Cart:3+NN:10 = 00011100012345678) = 8
    // free = Ag:4 + Cart:3 + Conv:7 + NN:10 + M10(Ag:4+Cart:3+NN:10) = 0001110123456700123456788
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "212", .ag = "0001", .conv = "1234567", .nn = "0012345678", .cart = "110", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "8", .campoLivre = "0001110123456700123456788", .codigo = "21292166200001234560001110123456700123456788", .linha = "21290.00119 10123.456708 01234.567889 2 16620000123456"},
    // DV = M10(Ag:4+Cart:3+NN:10 = 00021219876543210) = 5
    // free = Ag:4 + Cart:3 + Conv:7 + NN:10 + DV = 0002121765432198765432105
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 2 -> 9
    {.banco = "224", .ag = "0002", .conv = "7654321", .nn = "9876543210", .cart = "121", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "5", .campoLivre = "0002121765432198765432105", .codigo = "22499166200001234560002121765432198765432105", .linha = "22490.00213 21765.432196 87654.321055 9 16620000123456"},
    // DV = P-map(M11raw(7)(Cart:2+NN:11 = 0900000000123) = 2) = 9
    // free = Ag:4 + Cart:2 + NN:11 + Conta:7 + 0 = 1234090000000012300123450
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "237", .ag = "1234", .conta = "0012345", .ced = "0012345", .nn = "00000000123", .cart = "09", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "9", .campoLivre = "1234090000000012300123450", .codigo = "23792166200001234561234090000000012300123450", .linha = "23791.23405 90000.000019 23001.234501 2 16620000123456"},
    // DV = P-map(7) = 4
    // Corr 229: free = Ag:4 + Cart:2 + NN:11 + Ced:7 + 0 = 1234090000000045676543210
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 2 -> 9
    {.banco = "237", .ag = "1234", .conta = "0012345", .corr = "229", .ced = "7654321", .nn = "00000000456", .cart = "09", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "4", .campoLivre = "1234090000000045676543210", .codigo = "23799166200001234561234090000000045676543210", .linha = "23791.23405 90000.000043 56765.432101 9 16620000123456"},
    // Y = 26 (today 2026-12-16); Safra(9)(NN:8) = 9
    // DV = P-map(M11raw(7)(0926123456789) = 4) = 7
    // free = Ag:4 + Cart:2 + Y + NN:8 + Safra + Conta:7 + 0 = 1234092612345678900123450
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 1 -> 1
    {.banco = "237", .ag = "1234", .conta = "0012345", .corr = "422", .nn = "12345678", .cart = "09", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "7", .campoLivre = "1234092612345678900123450", .codigo = "23791166200001234561234092612345678900123450", .linha = "23791.23405 92612.345675 89001.234502 1 16620000123456"},
    // DV = M10(Ag:4+Cart:3+NN:10 = 00031100000000042) = 6
    // free = Ag:4 + Cart:3 + Conv:7 + NN:10 + M10(Ag:4+Cart:3+NN:10) = 0003110111111100000000426
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 6 -> 5
    {.banco = "246", .ag = "0003", .conv = "1111111", .nn = "0000000042", .cart = "110", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "6", .campoLivre = "0003110111111100000000426", .codigo = "24695166200001234560003110111111100000000426", .linha = "24690.00315 10111.111109 00000.004267 5 16620000123456"},
    // DV = M10(NN:15+Ag:4+Conta:7 = 00000000123456705016703255) = 0
    // free = Ag:4 + Conta:7 + DConta:1 + NN:13 = 0501670325510000001234567
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 5 -> 6
    {.banco = "275", .ag = "0501", .conta = "6703255", .dconta = "1", .nn = "0000001234567", .cart = "2", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "0501670325510000001234567", .codigo = "27596166200001234560501670325510000001234567", .linha = "27590.50160 70325.510009 00012.345674 6 16620000123456"},
    // DV = P-map(M11raw(7)(0100000000789) = 0) = 0
    // free = Ag:4 + Cart:2 + NN:11 + Conta:7 + 0 = 0001010000000078900001230
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 8 -> 3
    {.banco = "329", .ag = "0001", .conta = "0000123", .ced = "1234567", .nn = "00000000789", .cart = "01", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "0001010000000078900001230", .codigo = "32993166200001234560001010000000078900001230", .linha = "32990.00103 10000.000074 89000.012305 3 16620000123456"},
    // DV = M10(Ag:4+Conta:5+Cart:3+NN:8 = 00571234510912345678) = 0
    // M10(Ag:4+Conta:5 = 005712345) = 7
    // free = Cart:3 + NN:8 + DV + Ag:4 + Conta:5 + 7 + 000 = 1091234567800057123457000
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "341", .ag = "0057", .conta = "12345", .ced = "12345", .dced = "7", .nn = "12345678", .cart = "109", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "1091234567800057123457000", .codigo = "34192166200001234561091234567800057123457000", .linha = "34191.09123 34567.800056 71234.570001 2 16620000123456"},
    // DV = M11(9)(Cart:2+NN:6 = 01654321) = 1
    // M10(NN:13+Ag:4+Ced:7) = 2
    // free = Ag:4 + Ced:7 + 2 + NN:13 = 0123123456720000000654321
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 7 -> 4
    {.banco = "347", .ag = "0123", .ced = "1234567", .nn = "0000000654321", .cart = "01", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "1", .campoLivre = "0123123456720000000654321", .codigo = "34794166200001234560123123456720000000654321", .linha = "34790.12316 23456.720004 00006.543219 4 16620000123456"},
    // DV = M10(NN:15+Ag:4+Conta:7) = 0
    // M10(NN:13+Ag:4+Conta:7) = 0
    // free = Ag:4 + Conta:7 + 0 + NN:13 = 0501670325500000001234567
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "356", .ag = "0501", .conta = "6703255", .nn = "0000001234567", .cart = "20", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "0501670325500000001234567", .codigo = "35692166200001234560501670325500000001234567", .linha = "35690.50168 70325.500000 00012.345674 2 16620000123456"},
    // registered: DV = M11(7)(NN:10 0000123456) = 0
    // free = NN:10 + DV + Ag:4 + Conta:5 + DConta:2 + 001 = 0000123456001231234567001
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 0 -> 1
    {.banco = "399", .ag = "0123", .conta = "12345", .dconta = "67", .nn = "0000123456", .cart = "CSB", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "0000123456001231234567001", .codigo = "39991166200001234560000123456001231234567001", .linha = "39990.00015 23456.001231 12345.670017 1 16620000123456"},
    // DV = M11(7)(NN:10) = 9
    // Corr 637, DConta of one character: free = NN:10 + DV + Ag:4 + Conta:6 + DConta + 001 = 0000123457901231234567001
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 4 -> 7
    {.banco = "399", .ag = "0123", .conta = "123456", .dconta = "7", .corr = "637", .nn = "0000123457", .cart = "CSB", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "9", .campoLivre = "0000123457901231234567001", .codigo = "39997166200001234560000123457901231234567001", .linha = "39990.00015 23457.901231 12345.670017 7 16620000123456"},
    // unregistered: DV = M11(9)(NN raw) = 5
    // free = Ced:7 + Copy(NN,1,Len-3):13 (1234567890123) + DataJuliana:4 + 2 = 1234567123456789012335062
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "399", .ced = "1234567", .nn = "1234567890123456", .cart = "CNR", .dataJuliana = "3506", .registrada = 0, .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "5", .campoLivre = "1234567123456789012335062", .codigo = "39992166200001234561234567123456789012335062", .linha = "39991.23452 67123.456781 90123.350622 2 16620000123456"},
    // DV = M11(9)(NN:10 0012345678) = 9; M11(9)(1+NN:10+DV) = 2
    // free = 04 + YYMMDD 260309 + Ag:4 + DAg:1 + NN:10 + 9 + 2 = 0426030912345001234567892
    // factor 2026-03-09 = 1380, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 4 -> 7
    {.banco = "409", .ag = "1234", .dag = "5", .ced = "123456", .nn = "0012345678", .cart = "5", .venc = {2026, 3, 9}, .valor = 1234.56, .dv = "9", .campoLivre = "0426030912345001234567892", .codigo = "40997138000001234560426030912345001234567892", .linha = "40990.42600 30912.345003 12345.678929 7 13800000123456"},
    // DV = Safra(9)(NN:8 87654321) = 2
    // free = 7 + Ag:5 + Conta:8 + DCed:1 + NN:8 + DV + 2 = 7012340012345698765432122
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 8 -> 3
    {.banco = "422", .ag = "01234", .conta = "00123456", .dced = "9", .nn = "87654321", .cart = "02", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "2", .campoLivre = "7012340012345698765432122", .codigo = "42293166200001234567012340012345698765432122", .linha = "42297.01232 40012.345696 87654.321220 3 16620000123456"},
    // R = Rural(012312123456787654321) = 5; DV = 5
    // free = 0 + Ag:3 + TC:2 + NC:7 + DC:1 + NN:7 + DV + 000 = 0123121234567876543215000
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 3 -> 8
    {.banco = "453", .ag = "0123", .tc = "12", .nc = "1234567", .dc = "8", .nn = "7654321", .cart = "CV", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "5", .campoLivre = "0123121234567876543215000", .codigo = "45398166200001234560123121234567876543215000", .linha = "45390.12312 21234.567879 65432.150004 8 16620000123456"},
    // DV = P-map(M11raw(7)(0200000001234) = 0) = 0
    // free = Ag:4 + Cart:2 + NN:11 + Conta:7 + 0 = 0001020000000123400004560
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 7 -> 4
    {.banco = "457", .ag = "0001", .conta = "0000456", .nn = "00000001234", .cart = "02", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "0001020000000123400004560", .codigo = "45794166200001234560001020000000123400004560", .linha = "45790.00102 20000.000123 34000.045608 4 16620000123456"},
    // DV = M11(9)(NN:8) = 9
    // free = Ced:9 + NN:14 + DV + 8 = 1234567890000001234567898
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "479", .ced = "123456789", .nn = "12345678", .cart = "1", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "9", .campoLivre = "1234567890000001234567898", .codigo = "47992166200001234561234567890000001234567898", .linha = "47991.23452 67890.000002 12345.678986 2 16620000123456"},
    // DV = M10(Ag:4+Cart:3+NN:10 = 00041100000000077) = 1
    // free = Ag:4 + Cart:3 + Conv:7 + NN:10 + M10(Ag:4+Cart:3+NN:10) = 0004110222222200000000771
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 4 -> 7
    {.banco = "604", .ag = "0004", .conv = "2222222", .nn = "0000000077", .cart = "110", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "1", .campoLivre = "0004110222222200000000771", .codigo = "60497166200001234560004110222222200000000771", .linha = "60490.00414 10222.222209 00000.007716 7 16620000123456"},
    // DV = M10(Ag:4+Cart:3+NN:10 = 00051120000000088) = 3
    // free = Ag:4 + Cart:3 + Conv:7 + NN:10 + M10(Ag:4+Cart:3+NN:10) = 0005112333333300000000883
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 3 -> 8
    {.banco = "643", .ag = "0005", .conv = "3333333", .nn = "0000000088", .cart = "112", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "3", .campoLivre = "0005112333333300000000883", .codigo = "64398166200001234560005112333333300000000883", .linha = "64390.00511 12333.333305 00000.008839 8 16620000123456"},
    // DV = M10(NN:8) = 2
    // free = 30000 + NN:8 + Emp:8 + 0000 = 3000012345678876543210000
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 7 -> 4
    {.banco = "653", .emp = "87654321", .nn = "12345678", .cart = "121", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "2", .campoLivre = "3000012345678876543210000", .codigo = "65394166200001234563000012345678876543210000", .linha = "65393.00001 12345.678879 65432.100009 4 16620000123456"},
    // DV = M10(Ag:4+Cart:3+NN:10 = 00061210000000099) = 0
    // free = Ag:4 + Cart:3 + Conv:7 + NN:10 + DV = 0006121444444400000000990
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 8 -> 3
    {.banco = "707", .ag = "0006", .conv = "4444444", .nn = "0000000099", .cart = "121", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "0006121444444400000000990", .codigo = "70793166200001234560006121444444400000000990", .linha = "70790.00613 21444.444406 00000.009902 3 16620000123456"},
    // DV = M11(9)(NN:11) = 0
    // free = 3 + Cart:3 + Trim(Conv):9 + NN:11 + DV = 3112123456789123456789010
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "745", .conv = " 123456789 ", .nn = "12345678901", .cart = "112", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "0", .campoLivre = "3112123456789123456789010", .codigo = "74592166200001234563112123456789123456789010", .linha = "74593.11218 23456.789124 34567.890107 2 16620000123456"},
    // DV = M11(9)(Ag:4+Posto:2+Ced:5+NN:8 = 0165021234526200001) = 3
    // 24 = 1 + Cart:1 + (NN+DV):9 + Ag:4 + Posto:2 + Ced:5 + 10 = 112620000130165021234510, + M11(9) = 2
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 3 -> 8
    {.banco = "748", .ag = "0165", .posto = "02", .ced = "12345", .nn = "26200001", .cart = "1", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "3", .campoLivre = "1126200001301650212345102", .codigo = "74898166200001234561126200001301650212345102", .linha = "74891.12628 00001.301654 02123.451029 8 16620000123456"},
    // Ced:5 = 00000 -> Conta:5; DV = 3
    // 24 = 3 (unregistered) + ... = 332620000230165025432110, + M11(9) = 6
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 7 -> 4
    {.banco = "748", .ag = "0165", .posto = "02", .conta = "54321", .ced = "0", .nn = "26200002", .cart = "3", .registrada = 0, .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "3", .campoLivre = "3326200002301650254321106", .codigo = "74894166200001234563326200002301650254321106", .linha = "74893.32622 00002.301653 02543.211060 4 16620000123456"},
    // DV: 3,1,9,7 over 306900012345670000089: S = 321, r = 2 -> 9
    // free = Cart:1 + Ag:4 + Cart:2 + C6 (123456) + DCed:1 + NN:7 + DV + Parcela:3 left-0 (100) = 1306901123456700000899100
    // factor 2026-12-16 = 1662, amount 1234.56 = 0000123456; general DV: 43 digits mod 11 = 9 -> 2
    {.banco = "756", .ag = "3069", .ced = "0000123456", .dced = "7", .nn = "0000089", .cart = "1", .parcela = "1", .venc = {2026, 12, 16}, .valor = 1234.56, .dv = "9", .campoLivre = "1306901123456700000899100", .codigo = "75692166200001234561306901123456700000899100", .linha = "75691.30698 01123.456707 00008.991002 2 16620000123456"},
};

void Preencher(TbeTitulo& t, const CasoBanco& c)
{
    TbeContaBancaria& cb = t.Cedente->ContaBancaria;
    cb.Banco.SetCodigo(c.banco);
    cb.CodigoAgencia = c.ag;
    cb.DigitoAgencia = c.dag;
    cb.PostoAgencia = c.posto;
    cb.NumeroConta = c.conta;
    cb.DigitoConta = c.dconta;
    cb.TipoConta = c.tconta;
    cb.TipoContrato = c.tc;
    cb.NumeroContrato = c.nc;
    cb.DigitoContrato = c.dc;
    cb.BancoCorrespondente = c.corr;
    cb.CodigoAgenciaCorrespondente = c.agcorr;
    t.Cedente->CodigoConvenio = c.conv;
    t.Cedente->CodigoCedente = c.ced;
    t.Cedente->DigitoCodigoCedente = c.dced;
    t.Cedente->CodigoEmpresaBanco = c.emp;
    t.Cedente->Cedente7posicoes = c.ced7;
    t.NossoNumero = c.nn;
    t.Carteira = c.cart;
    t.Remessa->Parcela = c.parcela;
    t.Remessa->DataJuliana = c.dataJuliana;
    t.Remessa->CobrancaRegistrada = c.registrada;
    t.DataVencimento = EncodeDate(c.venc.y, c.venc.m, c.venc.d);
    t.ValorDocumento = c.valor;
}

QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nada)");
}

class Bancos : public BoletoTest {
protected:
    void SetUp() override { DefinirRelogioBoleto([] { return QDate(2026, 12, 16); }); }
    void TearDown() override { DefinirRelogioBoleto({}); }
};

TEST_F(Bancos, EveryBankHasAHandWorkedTitle)
{
    std::set<QString> bancos;
    for (const auto& c : kCasos) {
        SCOPED_TRACE(c.banco.toStdString() + " " + c.nn.toStdString());
        TbeTitulo t;
        Preencher(t, c);
        EXPECT_EQ(t.DigitoNossoNumero(), c.dv);
        const auto cb = t.CodigoBarra();
        EXPECT_EQ(cb->Codigo.mid(19), c.campoLivre);
        EXPECT_EQ(cb->Codigo, c.codigo);
        EXPECT_EQ(cb->LinhaDigitavel(), c.linha);
        bancos.insert(c.banco);
    }
    EXPECT_EQ(bancos.size(), 28u);
}

TEST_F(Bancos, EveryGeneratedCodePassesItsCheckDigits)
{
    // Each worked title again with random our-numbers of the same length, amounts and due dates.
    QRandomGenerator gerador(20261216);   // fixed, so a failure can be replayed
    auto* rnd = &gerador;
    const TDateTime base = EncodeDate(1997, 10, 7);
    int titulos = 0;
    for (const auto& c : kCasos) {
        for (int i = 0; i < 150; ++i) {
            CasoBanco v = c;
            for (QChar& ch : v.nn)
                ch = QChar('0' + int(rnd->bounded(10)));
            TbeTitulo t;
            Preencher(t, v);
            t.DataVencimento = base + rnd->bounded(25000);
            t.ValorDocumento = double(rnd->bounded(10000000000LL)) / 100.0;
            const auto cb = t.CodigoBarra();
            const QString linha = cb->LinhaDigitavel();
            ASSERT_EQ(cb->Codigo.size(), 44) << c.banco.toStdString();
            ASSERT_EQ(linha.size(), 54);
            EXPECT_TRUE(U_Digitos_Verificadores::ValidaDVCodigoBarras(cb->Codigo)) << cb->Codigo.toStdString();
            EXPECT_TRUE(U_Digitos_Verificadores::ValidaLinhaDigitavel(U_Utilitarios_Texto::SoNumeros(linha)))
                << linha.toStdString();
            ++titulos;
        }
    }
    EXPECT_EQ(titulos, int(std::size(kCasos)) * 150);
}

TEST_F(Bancos, RawRemainderOneGivesP)
{
    struct Case { QString banco, cart, nn; };
    const Case cases[] = {
    {"237", "09", "2"},  // M11raw(7)(0900000000002) = 1 -> P
    {"329", "01", "8"},  // M11raw(7)(0100000000008) = 1 -> P
    {"457", "02", "13"},  // M11raw(7)(0200000000013) = 1 -> P
    {"094", "01", "3"},  // M11raw(7)(010000000003) = 1 -> P
    };
    for (const auto& c : cases) {
        TbeTitulo t;
        t.Cedente->ContaBancaria->Banco.SetCodigo(c.banco);
        t.Carteira = c.cart;
        t.NossoNumero = c.nn;
        EXPECT_EQ(t.DigitoNossoNumero(), "P") << c.banco.toStdString();
    }
}

// The worked title of a bank, found by its bank and our-number.
const CasoBanco& Caso(const QString& banco, const QString& nn = QString())
{
    for (const auto& c : kCasos)
        if (c.banco == banco && (nn.isEmpty() || c.nn == nn))
            return c;
    throw std::logic_error("no such case");
}

TEST_F(Bancos, BoletoFieldsByBank)
{
    // The caller passes "a", "n", "c", "e" and "u"; a field the bank leaves alone keeps that text.
    struct Case {
        QString banco, nn;
        std::function<void(TbeTitulo&)> ajuste;
        QStringList expected;   // agency/beneficiary, our-number, portfolio, kind, bank's use
    };
    const auto nada = [](TbeTitulo&) {};
    const Case cases[] = {
        {"341", "", [](TbeTitulo& t) { t.Cedente->ContaBancaria->UsoBanco = " X "; },
         {"0057/12345-7", "109/12345678-0", "109", "DM", "X"}},
        {"001", "12345670000000001", [](TbeTitulo& t) {
             t.Cedente->ContaBancaria->DigitoAgencia = "1";
             t.Cedente->DigitoCodigoCedente = "2";
         }, {"3064-1/12345678-2", "12345670000000001", "18", "DM", ""}},
        {"001", "12345670000000001", [](TbeTitulo& t) { t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1; },
         {"3064-/12345678-", "12345670000000001-3", "18", "DM", ""}},
        {"001", "87654321000000123", [](TbeTitulo& t) { t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1; },
         {"3064-/12345678-", "87654321000000123-3", "17", "DM", ""}},
        {"001", "12340000077", [](TbeTitulo& t) { t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1; },
         {"3064-/00054321-", "12340000077-1", "18", "DM", ""}},
        {"237", "00000000123", [](TbeTitulo& t) {
             t.Cedente->ContaBancaria->DigitoAgencia = "5";
             t.Cedente->DigitoCodigoCedente = "6";
             t.Cedente->ContaBancaria->UsoBanco = " U ";
         }, {"1234-5/0012345-6", "09/00000000123-9", "09", "DM", " U "}},
        {"237", "00000000123", [](TbeTitulo& t) {
             t.Cedente->ContaBancaria->NossoNumeroRegraPadrao = 1;
             t.Cedente->ContaBancaria->UsoBanco = " U ";
         }, {"1234-/0012345-", "009/0000/0000123-9", "009", "DM", "000000U"}},
        {"237", "00000000123", [](TbeTitulo& t) { t.Cedente->ContaBancaria->NossoNumeroRegraPadrao = 1; },
         {"1234-/0012345-", "009/0000/0000123-9", "009", "DM", "u"}},
        // Correspondent 422: year 26, Safra(9) of 12345678 = 9, check digit 7.
        {"237", "12345678", nada, {"1234-/0000000-", "09/26123456789-7", "09", "DM", "CIP130"}},
        {"399", "1234567890123456", nada, {"a", "n", "c", "", "u"}},   // unregistered: only the kind
        {"399", "0000123456", nada, {"0123/12345-67", "0000123456-0", "c", "", ""}},
        {"399", "0000123457", nada, {"0123/123456-7", "0000123457-9", "c", "", ""}},
        {"745", "", nada, {"0000/123456789", "2345678901-0", "c", "e", ""}},
        {"745", "", [](TbeTitulo& t) { t.EspecieDocumento = edDuplicataMercantialIndicacao; },
         {"0000/123456789", "2345678901-0", "c", "DMI", ""}},
        {"745", "", [](TbeTitulo& t) { t.EspecieDocumento = edDuplicataMercantil; },
         {"0000/123456789", "2345678901-0", "c", "DM", ""}},
        {"104", "14000000012345678", nada, {"1234/123456-7", "14000000012345678-4", "RG", "RC", ""}},
        {"104", "14000000012345678", [](TbeTitulo& t) { t.EspecieDocumento = edWarrant; },
         {"1234/123456-7", "14000000012345678-4", "RG", "", ""}},
        {"104", "24000000000000123", nada, {"1234/1234567-7", "24000000000000123-0", "SR", "RC", ""}},
        // M10(NN:13 + Ag:4 + Ced:7) = 2.
        {"347", "", nada, {"0123.1234567.2", "0000000654321", "01", "05", ""}},
        {"347", "", [](TbeTitulo& t) { t.EspecieDocumento = edDuplicataServicoIndicacao; },
         {"0123.1234567.2", "0000000654321", "01", "08", ""}},
        {"756", "", nada, {"3069/1234567", "0000089", "1", "DM", ""}},
        {"756", "", [](TbeTitulo& t) { t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1; },
         {"3069/1234567", "0000089-9", "1", "DM", ""}},
        {"094", "", nada, {"0001-/123456789012-", "1234567890-8", "01", "DM", "u"}},
        {"094", "", [](TbeTitulo& t) { t.Cedente->ContaBancaria->UsoBanco = "12"; },
         {"0001-/123456789012-", "1234567890-8", "01", "DM", "0000012"}},
        // M11(9) of 1 + NN:10 + DV = 2.
        {"409", "", nada, {"1234-5/123456-0", "1/00123456789/2", "5  ", "DM", ""}},
        {"453", "", [](TbeTitulo& t) {
             t.Cedente->ContaBancaria->TipoConta = "01";
             t.Cedente->ContaBancaria->NumeroConta = "1234";
             t.Cedente->ContaBancaria->DigitoConta = "5";
         }, {"0123 01.0001234-5", "7654321-5", "CV", "DM", "0000000000"}},
        {"479", "", [](TbeTitulo& t) { t.Cedente->ContaBancaria->CodigoAgencia = "12"; },
         {"12/123456789", "      12345678-9", "1  ", "DM", ""}},
        {"748", "26200001", nada, {"0165.02.12345", "26/200001-3", "001", "DM", "u"}},
        {"275", "", nada, {"0501/6703255-1", "000000001234567-0", "2", "", ""}},
        // M10(NN:7 + Ag:4 + Conta:7) = M10(1234567 0501 6703255) = 0.
        {"356", "", nada, {"0501/6703255-0", "1234567", "20", "DM", ""}},
        {"643", "", nada, {"0005/0000000", "0005/112/00000000883", "112", "DM", ""}},
        {"707", "", [](TbeTitulo& t) { t.Cedente->ContaBancaria->DigitoAgencia = "9"; },
         {"0006-9/0000000-", "00069/121/0000000099-0", "121", "DM", ""}},
        {"212", "", nada, {"00001/00000000", "00010/110/0012345678-8", "110", "DM", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banco.toStdString() + " " + c.expected.join('|').toStdString());
        TbeTitulo t;
        Preencher(t, Caso(c.banco, c.nn));
        c.ajuste(t);
        QString ag = "a", nn = "n", cart = "c", esp = "e", uso = "u";
        t.FormatarBoleto(ag, nn, cart, esp, uso);
        EXPECT_EQ(QStringList({ag, nn, cart, esp, uso}), c.expected);
    }
}

TEST_F(Bancos, RemittanceAndReturnEntryPoints)
{
    const QStringList semArquivo = {"707", "237", "748", "756", "224", "329", "457", "094"};
    const QStringList comArquivoAParte = {"341", "653", "104"};
    for (const QString& nome : ClassesBancoRegistradas().mid(0, 28)) {
        const QString codigo = nome.mid(8);
        SCOPED_TRACE(codigo.toStdString());
        const auto banco = ProcurarClasseBanco(nome)();
        QStringList linhas{"intocada"};
        if (semArquivo.contains(codigo)) {
            EXPECT_FALSE(banco->GerarRemessa(nullptr, linhas));
            EXPECT_FALSE(banco->LerRetorno(nullptr, linhas));
            EXPECT_EQ(linhas, QStringList{"intocada"});
        } else if (comArquivoAParte.contains(codigo)) {
            EXPECT_TRUE(banco->OfereceOperacao("GerarRemessa"));
            EXPECT_TRUE(banco->OfereceOperacao("LerRetorno"));
            EXPECT_TRUE(banco->OfereceOperacao("GetCampoLivreCodigoBarra"));
        } else {
            const QString emMensagem = codigo == "275" ? "356" : codigo;
            const QString retorno = codigo == "347" || codigo == "604" ? "remessa" : "retorno";
            EXPECT_EQ(Mensagem([&] { banco->GerarRemessa(nullptr, linhas); }),
                      QString("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                          .arg(emMensagem, banco->GetNomeBanco()));
            EXPECT_EQ(Mensagem([&] { banco->LerRetorno(nullptr, linhas); }),
                      QString("Processamento de arquivo %1 não está disponível para o banco %2 - %3")
                          .arg(retorno, emMensagem, banco->GetNomeBanco()));
        }
    }
    const auto b001 = ProcurarClasseBanco("TbeBanco001")();
    QStringList l;
    EXPECT_EQ(Mensagem([&] { b001->GerarRemessa(nullptr, l); }),
              "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA");
}

TEST_F(Bancos, AFieldThatDoesNotFitTheBarCodeIsRefused)
{
    TbeTitulo t;
    Preencher(t, Caso("341"));
    t.NossoNumero = "123456789";   // nine significant digits for eight places
    EXPECT_EQ(Mensagem([&] { t.CodigoBarra(); }),
              "O campo NossoNumero (\"123456789\") tem mais de 8 posições e não cabe no código de barras do banco 341");
    t.NossoNumero = "0012345678";  // leading zeros are not lost information
    EXPECT_EQ(t.CodigoBarra()->Codigo, Caso("341").codigo);

    TbeTitulo sicoob;
    Preencher(sicoob, Caso("756"));
    sicoob.Remessa->Parcela = "1234";
    EXPECT_TRUE(Mensagem([&] { sicoob.CodigoBarra(); }).startsWith("O campo Parcela"));
    sicoob.Remessa->Parcela = "001";
    EXPECT_EQ(sicoob.CodigoBarra()->Codigo.right(3), "001");
    sicoob.Remessa->Parcela = "1";
    EXPECT_EQ(sicoob.CodigoBarra()->Codigo.right(3), "100");

    TbeTitulo letras;
    Preencher(letras, Caso("001", "12345678901"));
    letras.Cedente->CodigoCedente = "1234A678";   // letters never reach a bar code
    EXPECT_THROW(letras.CodigoBarra(), EConvertError);
}

TEST_F(Bancos, HsbcJulianDate)
{
    const auto banco = ProcurarClasseBanco("TbeBanco399")();
    auto* hsbc = dynamic_cast<TbeBanco399*>(banco.get());
    ASSERT_NE(hsbc, nullptr);
    EXPECT_EQ(hsbc->DataJuliano(EncodeDate(2026, 12, 16)), 3506);
    EXPECT_EQ(hsbc->DataJuliano(EncodeDate(2025, 2, 1)), 325);
}

} // namespace boleto_bancos_test
