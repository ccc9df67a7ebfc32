-- Lookup database: the fixed lists and the vaccine list.
-- Every list has a key and "Descrizione" unless noted. The lists edited from the
-- custom-tables dialog hold descriptions of up to 50 characters.
-- The lists read as bit sets (alvo, faecal and urinary incontinence, diuresis,
-- digestion, sleep, menstrual cycle) must be numbered 1, 2, 3 ... in table order:
-- entry k is chosen when bit k-1 is set.

-- Diet kinds.
CREATE TABLE "ListaAlimentazione" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Allergens of the categories above 3 of "ListaCategorieAllergie" (4 food, 5
-- contact, 6 inhalation).
CREATE TABLE "ListaAllergeni" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50),
  "IDCategoria" INTEGER
);
CREATE INDEX "ListaAllergeni_IDCategoria" ON "ListaAllergeni"("IDCategoria");

-- Allergy categories: 1 drug, 2 active principle, 3 ATC class are fixed meanings.
CREATE TABLE "ListaCategorieAllergie" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

CREATE TABLE "ListaCauseHandicap" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Bit set.
CREATE TABLE "ListaCicloMestruale" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Consumption of tobacco, coffee and alcohol; 1 means none (the printout shows no
-- details for it).
CREATE TABLE "ListaConsumoSostanzeNocive" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaContraccettivi" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Kinds of phone number; keyed by "IdTipo".
CREATE TABLE "ListaDescrizioniTelefono" (
  "IdTipo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Bit set.
CREATE TABLE "ListaDigestione" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Bit set.
CREATE TABLE "ListaDiuresi" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaFattoreRH" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

CREATE TABLE "ListaGradoIstruzione" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaGruppoSanguigno" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

CREATE TABLE "ListaImpegnoLavorativo" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Bit set.
CREATE TABLE "ListaIncontinenzaFecale" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Bit set.
CREATE TABLE "ListaIncontinenzaUrinaria" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaLivelloSport" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaMenopausa" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaPasti" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Diseases asked about in the family history (every patient gets one row per entry).
CREATE TABLE "ListaPatologieAnamnesiFamiliare" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

-- Dosage phrases offered by the prescription editor.
CREATE TABLE "ListaPosologia" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaQuantitativoPasti" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaReazioniAllergie" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Hospital wards.
CREATE TABLE "ListaReparti" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(100)
);

-- Heart rhythm; new visits get 1.
CREATE TABLE "ListaRitmoCardiaco" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Bit set.
CREATE TABLE "ListaSonno" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

CREATE TABLE "ListaSport" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Bit set.
CREATE TABLE "ListaStatiAlvo" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Problem states: 1 resolved, 2 active, 3 chronic are fixed meanings.
CREATE TABLE "ListaStatoPatologia" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

CREATE TABLE "ListaStupefacenti" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Shift patterns of the working history.
CREATE TABLE "ListaTurni" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(50)
);

-- Kind of care: 1 national health service, 2 private practice.
CREATE TABLE "ListaTipologiaAssistenza" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

-- Vaccine doses: 1 to 5 the n-th dose, 6 single dose, 7 booster.
CREATE TABLE "ListaDosiVaccinazione" (
  "IDNumeroDoseVaccinazione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

CREATE TABLE "ListaReazioniVaccinazione" (
  "IDReazioneVaccinazione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

-- Vaccines: every patient has one vaccination row per entry. "NumeroDosi": the doses
-- of the course that the national vaccination plan gives (boosters beyond it are
-- recorded as "Richiamo"); empty for a vaccine the practice added without it.
CREATE TABLE "ListaVaccini" (
  "IDVaccino" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Nome" VARCHAR(250),
  "Obbligatorio" BOOLEAN NOT NULL DEFAULT 0,
  "NumeroDosi" INTEGER
);

-- Service categories: 1 laboratory, 2 instrumental, 3 specialist visits, 4 others.
CREATE TABLE "ListaCategoriePrestazioni" (
  "IDCategoria" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

-- Kinds of service group: 1 by pathology, 2 by symptom.
CREATE TABLE "ListaTipiGruppiPrestazioni" (
  "IDTipoGruppo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

-- Age bands of the reference values; the program relies on the meanings of 1 to 6
-- (6 is the interval given by the row's own bounds).
CREATE TABLE "ListaClassiDiEtaValoriNormali" (
  "IDClasseEta" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);

-- Lists of values of the enumerated laboratory results, and their values (keyed by
-- the pair list, value).
CREATE TABLE "ListaGruppiEnumerativiLaboratorio" (
  "IDGruppo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "NomeGruppo" VARCHAR(255)
);

CREATE TABLE "ListaEnumerativiLaboratorio" (
  "IDGruppoEnumerativo" INTEGER NOT NULL,
  "IDValoreEnumerativo" INTEGER NOT NULL,
  "Descrizione" VARCHAR(255),
  PRIMARY KEY ("IDGruppoEnumerativo", "IDValoreEnumerativo")
);

-- Units of measure of laboratory values.
CREATE TABLE "ListaUDMLaboratorio" (
  "IDUDM" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Unita" VARCHAR(50)
);

-- Appointment types; the key is also the index of the type's picture.
CREATE TABLE "listaTipiAppuntamenti" (
  "IDTipoAppuntamento" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255)
);
