-- What a clerk's every button needs of the registers on the demo's own documents: the PIS/COFINS
-- credit base and credit type of the purchases for industrialization (CFOP 1.101 and 2.101), which
-- an item of those invoices carries once it is changed and saved.
INSERT INTO KORVEL_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Aquisição de bens utilizados como insumo');
INSERT INTO KORVEL_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (101, 'Crédito vinculado exclusivamente a receita tributada no mercado interno');
INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, '1.101');
INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, '2.101');
INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '1.101');
INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '2.101');
