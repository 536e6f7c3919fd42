<?xml version="1.0"?>
<?CDF VERSION="2.0"?>
<INSTALLATION>
<!-- Data acquisition applications. The Data Logger needs the network stack in
     exactly version 2.0 or a version compatible with it (a strict dependency). -->
<SOFTPKG NAME="{3C5A8E02-91F7-4B6D-A4E8-0D27B6C1F907}" VERSION="1.0" TYPE="VISIBLE">
	<TITLE>Data Logger</TITLE>
	<ABSTRACT>Records measurement channels to the flash disk.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/datalogger-1.0.app" TARGET="/vtx-rt/apps/datalogger.app" VERSION="1.0"/>
		<DEPENDENCY>
			<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.1"><TITLE>Core Runtime</TITLE></SOFTPKG>
		</DEPENDENCY>
		<DEPENDENCY TYPE="STRICT">
			<SOFTPKG NAME="{2D8A5E71-C4B9-4A0F-B6E3-7F15D92C4803}" VERSION="2.0"><TITLE>Network Stack</TITLE></SOFTPKG>
		</DEPENDENCY>
		<MERGEINI TARGET="/vtx-rt.ini">
[DATALOGGER]
Interval=1000
[STARTUP]
Modules=datalogger;
		</MERGEINI>
	</IMPLEMENTATION>
</SOFTPKG>
<SOFTPKG NAME="{3C5A8E02-91F7-4B6D-A4E8-0D27B6C1F907}" VERSION="1.1" TYPE="VISIBLE">
	<TITLE>Data Logger</TITLE>
	<ABSTRACT>Records measurement channels to the flash disk, with on-line filtering.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.2"/></OS>
		<CODEBASE FILENAME="files/datalogger-1.1.app" TARGET="/vtx-rt/apps/datalogger.app" VERSION="1.1"/>
		<CODEBASE FILENAME="files/datalogger-channels.cfg" TARGET="/vtx-rt/config/channels.cfg" VERSION="1.0" TYPE="OPTIONAL"/>
		<DEPENDENCY>
			<SOFTPKG NAME="{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}" VERSION="3.2"><TITLE>Core Runtime</TITLE></SOFTPKG>
		</DEPENDENCY>
		<DEPENDENCY TYPE="STRICT">
			<SOFTPKG NAME="{2D8A5E71-C4B9-4A0F-B6E3-7F15D92C4803}" VERSION="2.0"><TITLE>Network Stack</TITLE></SOFTPKG>
		</DEPENDENCY>
		<DEPENDENCY>
			<SOFTPKG NAME="{9B3E7C12-58A4-4F6B-8D2E-41C7A0F3B902}" VERSION="4.5"><TITLE>Math Library</TITLE></SOFTPKG>
		</DEPENDENCY>
		<FEATURE SELECT="NO">
			<SOFTPKG NAME="{E8D41B7F-6A29-4C03-B5F1-92A7C3E6D008}" VERSION="1.2"><TITLE>Web Dashboard</TITLE></SOFTPKG>
		</FEATURE>
		<MERGEINI TARGET="/vtx-rt.ini"><![CDATA[
[DATALOGGER]
Interval=500
Channels=8
[STARTUP]
Modules=datalogger;
]]></MERGEINI>
		<MERGEINI FILENAME="logger.ini" TARGET="/vtx-rt/config/logger.ini"/>
	</IMPLEMENTATION>
</SOFTPKG>
<!-- A Visible application that needs another Visible one: the planner never brings
     a Visible package along, so the Data Logger must be installed or requested too. -->
<SOFTPKG NAME="{E8D41B7F-6A29-4C03-B5F1-92A7C3E6D008}" VERSION="1.2" TYPE="VISIBLE">
	<TITLE>Web Dashboard</TITLE>
	<ABSTRACT>Browser view of the logged channels.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.2"/></OS>
		<CODEBASE FILENAME="files/dashboard-1.2.app" TARGET="/vtx-rt/apps/dashboard.app" VERSION="1.2"/>
		<CODEBASE FILENAME="files/dashboard-index.html" TARGET="/vtx-rt/www/index.html" VERSION="1.2"/>
		<DEPENDENCY>
			<SOFTPKG NAME="{3C5A8E02-91F7-4B6D-A4E8-0D27B6C1F907}" VERSION="1.1"><TITLE>Data Logger</TITLE></SOFTPKG>
		</DEPENDENCY>
		<DEPENDENCY>
			<SOFTPKG NAME="{2D8A5E71-C4B9-4A0F-B6E3-7F15D92C4803}" VERSION="2.1"><TITLE>Network Stack</TITLE></SOFTPKG>
		</DEPENDENCY>
		<MERGEINI TARGET="/vtx-rt.ini">
[DASHBOARD]
Port=8080
[STARTUP]
Modules=dashboard;
		</MERGEINI>
	</IMPLEMENTATION>
</SOFTPKG>
</INSTALLATION>
