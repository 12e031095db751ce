-- The demo's bird database: one table, written for the Folia Reader demo publication.
-- scripts/make_demo_db.sh turns it into library/db/ezdb1/birds.sqlite.
CREATE TABLE Birds (
  ID INTEGER PRIMARY KEY,
  CommonName TEXT NOT NULL,
  LatinName TEXT,
  Family TEXT,
  Habitat TEXT,
  PostalCounty TEXT,
  Wingspan INTEGER,
  AdoptCost CURRENCY,
  FirstRecorded DATETIME,
  Resident BOOLEAN,
  Picture TEXT,
  RingCode TEXT,
  Notes TEXT
);
INSERT INTO Birds VALUES
 (1,'Redshank','Tringa totanus','Sandpipers','Saltmarsh creeks','Norfolk',62,25,'1998-04-12 00:00:00',1,'redshank','RS-101','The "warden of the marsh": its loud alarm call warns every other bird.'),
 (2,'Avocet','Recurvirostra avosetta','Avocets','Lagoons','Suffolk',77,40,'1947-05-01 00:00:00',1,'avocet','AV-202','Sweeps its <i>upturned</i> bill from side to side through soft mud.'),
 (3,'Little Egret','Egretta garzetta','Herons','Creeks and pools','Essex',95,35,'1989-09-20 00:00:00',1,'egret','LE-303',NULL),
 (4,'Brent Goose','Branta bernicla','Geese and ducks','Grazing marsh','Essex',115,30,'1990-10-05 00:00:00',0,'brent','BG-404','Arrives from Siberia in October, leaves in March.'),
 (5,'Curlew','Numenius arquata','Sandpipers','Mudflats','Norfolk',90,45,'1995-01-15 00:00:00',1,'curlew','CU-505',NULL),
 (6,'Oystercatcher','Haematopus ostralegus','Oystercatchers','Shingle and mud','Kent',83,20,'1996-06-30 00:00:00',1,'oystercatcher','OC-606',NULL),
 (7,'Marsh Harrier','Circus aeruginosus','Hawks','Reedbeds','Norfolk',125,60,'1971-07-07 00:00:00',1,'harrier','MH-707','Quarters low over the reeds with wings held in a shallow V.'),
 (8,'Shelduck','Tadorna tadorna','Geese and ducks','Mudflats','Suffolk',110,28,'1993-03-03 00:00:00',1,'shelduck','SD-808',NULL),
 (9,'Dunlin','Calidris alpina','Sandpipers','Mudflats','Essex',40,15,'1999-11-11 00:00:00',0,'dunlin','DU-909',NULL),
 (10,'Grey Plover','Pluvialis squatarola','Plovers','Mudflats','Kent',78,22,'2001-02-02 00:00:00',0,NULL,'GP-010','Winter visitor; its black "armpits" show in flight.'),
 (11,'Lapwing','Vanellus vanellus','Plovers','Grazing marsh','Norfolk',85,18,'1994-04-04 00:00:00',1,'lapwing','LW-011',NULL),
 (12,'Skylark','Alauda arvensis','Larks','Upper saltmarsh','Suffolk',33,12,'1992-05-05 00:00:00',1,NULL,'SL-012',NULL),
 (13,'Reed Bunting','Emberiza schoeniclus','Buntings','Reedbeds','Essex',26,10,'1997-08-08 00:00:00',1,NULL,'RB-013',NULL),
 (14,'Bearded Tit','Panurus biarmicus','Reedlings','Reedbeds','Norfolk',18,16,'2003-09-09 00:00:00',1,'missing-picture','BT-014','Not a tit at all: the only member of its own family.'),
 (15,'Twite','Linaria flavirostris','Finches','Upper saltmarsh','Norfolk',23,14,'2004-12-12 00:00:00',0,NULL,'TW-015',NULL),
 (16,'Spotted Redshank','Tringa erythropus','Sandpipers','Saltmarsh creeks','Kent',64,26,'2005-08-21 00:00:00',0,NULL,'SR-016',NULL),
 (17,'Greenshank','Tringa nebularia','Sandpipers','Saltmarsh creeks','Essex',70,24,'2006-09-01 00:00:00',0,NULL,'GS-017',NULL),
 (18,'Black-tailed Godwit','Limosa limosa','Sandpipers','Mudflats','Suffolk',76,32,'2007-03-15 00:00:00',0,NULL,'BG-018',NULL),
 (19,'Wigeon','Mareca penelope','Geese and ducks','Grazing marsh','Kent',80,19,'2008-10-10 00:00:00',0,NULL,'WI-019','Listen for the whistling "wheeoo" of the drakes.'),
 (20,'Teal','Anas crecca','Geese and ducks','Creeks and pools','Essex',58,17,'2009-11-20 00:00:00',0,NULL,'TE-020',NULL),
 (21,'Kestrel','Falco tinnunculus','Falcons','Upper saltmarsh','Kent',74,30,'2010-01-25 00:00:00',1,NULL,'KE-021',NULL),
 (22,'Short-eared Owl','Asio flammeus','Owls','Grazing marsh','Norfolk',100,55,'2011-02-14 00:00:00',0,NULL,'SO-022','Hunts by day over rough grass in winter.'),
 (23,'Ringed Plover','Charadrius hiaticula','Plovers','Shingle and mud','Suffolk',52,15,'2012-06-06 00:00:00',1,NULL,'RP-023',NULL),
 (24,'Knot','Calidris canutus','Sandpipers','Mudflats','Norfolk',58,20,'2013-12-01 00:00:00',0,NULL,'KN-024','Gathers in flocks of tens of thousands on the Wash.');
CREATE INDEX BirdsCommonName ON Birds (CommonName COLLATE NOCASE);
CREATE INDEX BirdsPostalCounty ON Birds (PostalCounty COLLATE NOCASE);
