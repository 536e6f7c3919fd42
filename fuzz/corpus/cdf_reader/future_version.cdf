<?xml version="1.0"?>
<?CDF VERSION="4.0"?>
<SOFTPKG NAME="a" VERSION="1.0"/>
