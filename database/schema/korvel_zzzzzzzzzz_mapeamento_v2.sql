-- The issued NF-e a CT-e of the older layouts carries, as its mapping form shows them: their kind
-- and emission date.
ALTER TABLE KORVEL_NFE.NOTA_FISCAL ADD (
  ESPECIE       VARCHAR2(5),
  DATA_EMISSAO  DATE
);
