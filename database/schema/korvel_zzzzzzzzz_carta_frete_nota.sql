-- The freight letter an incoming invoice pays, shown in the invoice's header.
ALTER TABLE KORVEL_MAT.NOTA_ENTRADA ADD (SEQUENCIAL_CARTA_FRETE NUMBER(12));
