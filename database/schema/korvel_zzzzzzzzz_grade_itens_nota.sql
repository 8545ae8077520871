-- What the item grid of an incoming invoice reads beside the item row: the descriptions a
-- returned product is billed or exported under, the PIS/COFINS
-- code's base exceptions, and the book entries of each item.

-- Whether a new item of the category credits its DIFAL.
ALTER TABLE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA ADD (CREDITA_DIFERENCIAL_ALIQUOTA NUMBER(1));

-- (DESCRICAO_FATURAMENTO and the containers of an order come with the item editor's material.)
ALTER TABLE KORVEL_VEN.PRODUTO ADD (DESCRICAO_EXPORTACAO VARCHAR2(120));

-- The return reason of each returned product: whether it lost weight decides the boxes check of
-- the incoming item.
ALTER TABLE KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM ADD (CODIGO_MOTIVO_DEVOLUCAO_VENDA NUMBER(10));

ALTER TABLE KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS ADD (
  POSSUI_EXCECAO_BASE_PIS_COFINS  NUMBER(1) DEFAULT 0,
  DEDUZ_ICMS_BASE_PIS             NUMBER(1) DEFAULT 0,
  DEDUZ_ICMS_BASE_COFINS          NUMBER(1) DEFAULT 0,
  DEDUZ_FECP_BASE_PIS             NUMBER(1) DEFAULT 0,
  DEDUZ_FECP_BASE_COFINS          NUMBER(1) DEFAULT 0
);

-- The ICMS/IPI book entry of every item: its accounting value (total, IPI, freight, expenses
-- and ST less its share of the header discount) goes to "exempt" for an exempt code, to "other"
-- for a code of other operations, and what the taxed base leaves of it to "other" otherwise;
-- the IPI likewise over the item total. A query that reads the view has each column's
-- expression written out where it uses it: the taxation type is looked up once per column.
CREATE VIEW KORVEL_FIS.V_NOTA_ENTRADA_ICMS AS
SELECT X.ID_ITEM_NOTA, X.SEQUENCIAL_NOTA_ENTRADA,
       CASE X.TIPO_ICMS WHEN 2 THEN X.VALOR_CONTABIL ELSE 0 END VALOR_ICMS_ISENTAS,
       CASE X.TIPO_ICMS WHEN 2 THEN 0
                        WHEN 3 THEN X.VALOR_CONTABIL
                        ELSE GREATEST(X.VALOR_CONTABIL - X.BASE_ICMS, 0) END VALOR_ICMS_OUTRAS,
       CASE X.TIPO_IPI WHEN 2 THEN X.VALOR_ITEM ELSE 0 END VALOR_IPI_ISENTAS,
       CASE X.TIPO_IPI WHEN 2 THEN 0
                       WHEN 3 THEN X.VALOR_ITEM
                       ELSE GREATEST(X.VALOR_ITEM - X.BASE_IPI, 0) END VALOR_IPI_OUTRAS
  FROM (SELECT I.SEQUENCIAL_ITEM_ENTRADA ID_ITEM_NOTA, I.SEQUENCIAL_NOTA_ENTRADA,
               NVL(I.VALOR_TOTAL, 0) + NVL(I.VALOR_IPI, 0) + NVL(I.VALOR_FRETE, 0) + NVL(I.DESPESAS_ACESSORIAS, 0)
                 + NVL(I.VALOR_ICMS_ST, 0) - NVL(I.DESCONTO_NOTA, 0) VALOR_CONTABIL,
               NVL(I.VALOR_TOTAL, 0) VALOR_ITEM,
               NVL(I.BASE_CALCULO_ICMS, 0) BASE_ICMS, NVL(I.BASE_CALCULO_IPI, 0) BASE_IPI,
               NVL((SELECT ST.CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA ST
                     WHERE ST.CODIGO_SITUACAO_TRIBUTARIA = I.CODIGO_SITUACAO_TRIBUTARIA), 1) TIPO_ICMS,
               NVL((SELECT SI.CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI SI
                     WHERE SI.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI), 1) TIPO_IPI
          FROM KORVEL_MAT.ITEM_ENTRADA I) X;

-- The PIS/COFINS credit of an item with a base, split by the credit type's group: 1xx revenue
-- taxed in the domestic market (MI, also when no type is given), 2xx non-taxed revenue (NT),
-- 3xx export revenue (EX). The group is the type's hundreds, told by comparisons: a query that
-- reads the view writes it out at each of the twelve columns it uses.
CREATE VIEW KORVEL_FIS.V_NOTA_ENTRADA_PIS_COFINS AS
SELECT X.ID_ITEM_NOTA, X.SEQUENCIAL_NOTA_ENTRADA,
       CASE X.GRUPO WHEN 1 THEN X.VALOR_PIS ELSE 0 END VALOR_PIS_MI,
       CASE X.GRUPO WHEN 2 THEN X.VALOR_PIS ELSE 0 END VALOR_PIS_NT,
       CASE X.GRUPO WHEN 3 THEN X.VALOR_PIS ELSE 0 END VALOR_PIS_EX,
       CASE X.GRUPO WHEN 1 THEN X.VALOR_COFINS ELSE 0 END VALOR_COFINS_MI,
       CASE X.GRUPO WHEN 2 THEN X.VALOR_COFINS ELSE 0 END VALOR_COFINS_NT,
       CASE X.GRUPO WHEN 3 THEN X.VALOR_COFINS ELSE 0 END VALOR_COFINS_EX,
       CASE X.GRUPO WHEN 1 THEN X.BASE_PIS ELSE 0 END BASE_PIS_MI,
       CASE X.GRUPO WHEN 2 THEN X.BASE_PIS ELSE 0 END BASE_PIS_NT,
       CASE X.GRUPO WHEN 3 THEN X.BASE_PIS ELSE 0 END BASE_PIS_EX,
       CASE X.GRUPO WHEN 1 THEN X.BASE_COFINS ELSE 0 END BASE_COFINS_MI,
       CASE X.GRUPO WHEN 2 THEN X.BASE_COFINS ELSE 0 END BASE_COFINS_NT,
       CASE X.GRUPO WHEN 3 THEN X.BASE_COFINS ELSE 0 END BASE_COFINS_EX
  FROM (SELECT I.SEQUENCIAL_ITEM_ENTRADA ID_ITEM_NOTA, I.SEQUENCIAL_NOTA_ENTRADA,
               CASE WHEN I.CODIGO_TIPO_CREDITO IS NULL THEN 1
                    WHEN I.CODIGO_TIPO_CREDITO < 100 THEN 0
                    WHEN I.CODIGO_TIPO_CREDITO < 200 THEN 1
                    WHEN I.CODIGO_TIPO_CREDITO < 300 THEN 2
                    WHEN I.CODIGO_TIPO_CREDITO < 400 THEN 3
                    ELSE 0 END GRUPO,
               NVL(I.VALOR_PIS_NFE, 0) VALOR_PIS, NVL(I.VALOR_COFINS_NFE, 0) VALOR_COFINS,
               NVL(I.BASE_CALCULO_PIS, 0) BASE_PIS, NVL(I.BASE_CALCULO_COFINS, 0) BASE_COFINS
          FROM KORVEL_MAT.ITEM_ENTRADA I
         WHERE NVL(I.BASE_CALCULO_PIS, 0) > 0 OR NVL(I.BASE_CALCULO_COFINS, 0) > 0) X;
